#include "imaging/HostMemory.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>

namespace {

// Pixel buffers from this size on are mapped on their own and unmapped when
// freed. From the heap, the large working images that render tasks free on
// many threads stay resident in the allocator's per-thread pools, and a render
// would hold far more memory than one block needs. Sanitizer builds keep every
// buffer on the heap, where they check it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kMappedFrom = ~std::size_t{0};
#else
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;
#endif

// Before the pixels, keeping them as aligned as the heap's blocks: how the
// block was made (its mapped length, 0 from the heap).
constexpr std::size_t kHeader = 64;

}  // namespace

void* host_malloc(unsigned long size) {
    if (size > ~std::size_t{0} - kHeader - 4096) return nullptr;
    std::size_t const total = size + kHeader;
    void* block = nullptr;
    if (size >= kMappedFrom) {
        block = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) return nullptr;
        *static_cast<std::size_t*>(block) = total;
    } else {
        block = std::malloc(total);
        if (!block) return nullptr;
        *static_cast<std::size_t*>(block) = 0;
    }
    return static_cast<std::byte*>(block) + kHeader;
}

void host_free(void* p) {
    if (!p) return;
    void* const block = static_cast<std::byte*>(p) - kHeader;
    std::size_t const mapped = *static_cast<std::size_t*>(block);
    if (mapped) {
        munmap(block, mapped);
    } else {
        std::free(block);
    }
}
