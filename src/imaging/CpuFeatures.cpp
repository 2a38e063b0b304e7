#include "imaging/CpuFeatures.h"

#include <cstdlib>

bool ProcessorHasAvx2() {
    static bool const has =
        __builtin_cpu_supports("avx2") && std::getenv("VELMO_NO_AVX2") == nullptr;
    return has;
}
