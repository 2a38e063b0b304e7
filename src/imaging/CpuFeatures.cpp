/*
 * Asks the processor once per process, keeping each answer in a static.
 */
#include "imaging/CpuFeatures.h"

#include <immintrin.h>

#include <cstdlib>

bool ProcessorHasAvx2() {
    static bool const has =
        __builtin_cpu_supports("avx2") && std::getenv("VELMO_NO_AVX2") == nullptr;
    return has;
}

namespace {

// Built for AVX, so it runs only where hasAvx holds.
__attribute__((target("avx"))) void ZeroUpper() {
    _mm256_zeroupper();
}

}  // namespace

void ClearUpperVectorHalves() {
    static bool const hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx) ZeroUpper();
}
