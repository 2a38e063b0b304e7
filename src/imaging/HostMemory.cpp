#include "imaging/HostMemory.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

#include "imaging/MappedBlocks.h"

namespace {

// Pixel buffers from this size on are mappings of their own, kept for reuse
// when freed and released when a render (or a batch) ends. From the heap,
// the large working images that render tasks free on many threads stay
// resident in the allocator's per-thread pools, and a render would hold far
// more memory than one block needs. Sanitizer builds keep every buffer on the heap, where they
// check it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kMappedFrom = ~std::size_t{0};
#else
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;
#endif

// The most the kept mappings hold, whatever a render's peak was.
constexpr std::size_t kKeptAtMost = std::size_t{1} << 30;
// How far the kept mappings may take the process above the peak it would
// have had without them: the system's count of its pages moves by a few
// with every allocation elsewhere.
constexpr std::size_t kOverPeakAtMost = std::size_t{4} << 20;

// Buffers are mapped in whole huge pages where they are at least half of
// one: a fault per small page costs far more than filling it, and most of all
// under a hypervisor that traps every fault. A buffer of 1 to 2 MiB (a
// thread's rows) then takes 2 MiB.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Before the pixels, keeping them as aligned as the heap's blocks: how the
// block was made (its mapped length, 0 from the heap), then the size asked for.
constexpr std::size_t kHeader = 64;

// What the heap's buffers take beside what they hold: its own count of a
// block's length, the block rounded to its alignment.
constexpr std::size_t kHeapOverhead = 2 * alignof(std::max_align_t);

std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> mostInUse{0};
// The heap's buffers in use, at their lengths, and the most of those and the
// mappings at once.
std::atomic<std::size_t> onTheHeap{0};
std::atomic<std::size_t> mostMapped{0};

void Raise(std::atomic<std::size_t>& most, std::size_t now) {
    std::size_t seen = most.load(std::memory_order_relaxed);
    while (now > seen && !most.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

MappedBlocks& Mapped() {
    // Never destroyed: buffers may be freed during the program's exit.
    static MappedBlocks* const blocks =
        new MappedBlocks(kKeptAtMost, kOverPeakAtMost, MappedBlocks::ProcessResident, kHugePage);
    return *blocks;
}

std::size_t HeapLength(std::size_t total) {
    return (total + kHeapOverhead + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
           alignof(std::max_align_t);
}

void CountIn(std::size_t size) {
    Raise(mostInUse, inUse.fetch_add(size, std::memory_order_relaxed) + size);
    Raise(mostMapped, host_mapped_bytes());
}

}  // namespace

void* host_malloc(unsigned long size) {
    if (size > ~std::size_t{0} - kHeader - 4096) return nullptr;
    std::size_t const total = size + kHeader;
    void* block = nullptr;
    if (size >= kMappedFrom) {
        MappedBlocks::Block const mapped = Mapped().Map(total);
        if (!mapped.start) return nullptr;
        block = mapped.start;
        *static_cast<std::size_t*>(block) = mapped.length;
    } else {
        block = std::malloc(total);
        if (!block) return nullptr;
        *static_cast<std::size_t*>(block) = 0;
        onTheHeap.fetch_add(HeapLength(total), std::memory_order_relaxed);
    }
    static_cast<std::size_t*>(block)[1] = size;
    CountIn(size);
    return static_cast<std::byte*>(block) + kHeader;
}

void host_free(void* p) {
    if (!p) return;
    void* const block = static_cast<std::byte*>(p) - kHeader;
    std::size_t const mapped = *static_cast<std::size_t*>(block);
    inUse.fetch_sub(static_cast<std::size_t*>(block)[1], std::memory_order_relaxed);
    if (mapped) {
        Mapped().Unmap({block, mapped});
    } else {
        onTheHeap.fetch_sub(HeapLength(static_cast<std::size_t*>(block)[1] + kHeader),
                            std::memory_order_relaxed);
        std::free(block);
    }
}

void host_trim() {
    Mapped().Release();
}

void host_make_room(unsigned long bytes) {
    Mapped().MakeRoom(bytes);
}

void host_count_from_here(bool earlierStands) {
    Mapped().Mark(earlierStands);
}

unsigned long host_mapped_length(unsigned long size) {
    if (size > ~std::size_t{0} - kHeader - 4096) return size;
    std::size_t const total = size + kHeader;
    return size >= kMappedFrom ? Mapped().Rounded(total) : HeapLength(total);
}

unsigned long host_kept_bytes() {
    return Mapped().KeptBytes();
}

unsigned long host_in_use_bytes() {
    return inUse.load(std::memory_order_relaxed);
}

unsigned long host_most_in_use_bytes() {
    return mostInUse.load(std::memory_order_relaxed);
}

unsigned long host_mapped_bytes() {
    return onTheHeap.load(std::memory_order_relaxed) + Mapped().MappedBytes();
}

unsigned long host_most_mapped_bytes() {
    return mostMapped.load(std::memory_order_relaxed);
}

void host_reset_most_in_use() {
    mostInUse.store(inUse.load(std::memory_order_relaxed), std::memory_order_relaxed);
    mostMapped.store(host_mapped_bytes(), std::memory_order_relaxed);
}
