#include "imaging/HostMemory.h"

#include <cstdlib>

void* host_malloc(unsigned long size) {
    return std::malloc(size);
}

void host_free(void* p) {
    std::free(p);
}
