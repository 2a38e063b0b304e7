#include "imaging/MappedBlocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

// More kept mappings than this are not worth a search: a render's block
// frees a handful of large images.
constexpr std::size_t kKeptCountAtMost = 64;

std::atomic<std::size_t> keptByAll{0};
std::atomic<std::size_t> mappedByAll{0};

std::size_t PageSize() {
    static std::size_t const size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// New pages come 2 MiB at a time where the system allows it: a fault per
// 4 KiB page costs more than filling it.
void PreferHugePages(void* block, std::size_t length) {
    madvise(block, length, MADV_HUGEPAGE);
}

// length rounded up to a multiple of unit, a power of two (0 when that does
// not fit).
std::size_t RoundedUp(std::size_t length, std::size_t unit) {
    if (length > SIZE_MAX - (unit - 1)) return 0;
    return (length + unit - 1) & ~(unit - 1);
}

}  // namespace

MappedBlocks::MappedBlocks(std::size_t granule) : granule(std::max(granule, PageSize())) {
    assert((this->granule & (this->granule - 1)) == 0);
}

MappedBlocks::~MappedBlocks() {
    Release();
}

std::size_t MappedBlocks::PageRounded(std::size_t length) {
    return RoundedUp(length, PageSize());
}

std::size_t MappedBlocks::Rounded(std::size_t length) const {
    return RoundedUp(length, length >= granule / 2 ? granule : PageSize());
}

std::size_t MappedBlocks::KeptByAll() {
    return keptByAll.load(std::memory_order_relaxed);
}

std::size_t MappedBlocks::MappedByAll() {
    return mappedByAll.load(std::memory_order_relaxed);
}

auto MappedBlocks::Fresh(std::size_t size) -> Block {
    // Over-mapped by a granule less a page, then cut to the boundary: the
    // system places a mapping on any page. Where the address space has no
    // room for the spare, the mapping is taken as the system places it.
    std::size_t const align = size % granule == 0 ? granule : PageSize();
    std::size_t const spare = align - PageSize();
    if (size > SIZE_MAX - spare) return {};
    int const protection = PROT_READ | PROT_WRITE;
    int const flags = MAP_PRIVATE | MAP_ANONYMOUS;
    Block block;
    void* const mapped = mmap(nullptr, size + spare, protection, flags, -1, 0);
    if (mapped == MAP_FAILED) {
        void* const placed = spare ? mmap(nullptr, size, protection, flags, -1, 0) : MAP_FAILED;
        if (placed == MAP_FAILED) return {};
        block = {placed, size};
    } else {
        auto* const first = static_cast<std::byte*>(mapped);
        auto* const start = first + (RoundedUp(reinterpret_cast<std::uintptr_t>(first), align) -
                                     reinterpret_cast<std::uintptr_t>(first));
        std::size_t const head = static_cast<std::size_t>(start - first);
        if (head) munmap(first, head);
        if (spare > head) munmap(start + size, spare - head);
        block = {start, size};
    }
    PreferHugePages(block.start, block.length);
    this->mapped.fetch_add(size, std::memory_order_relaxed);
    mappedByAll.fetch_add(size, std::memory_order_relaxed);
    return block;
}

void MappedBlocks::Unmapped(Block block) {
    munmap(block.start, block.length);
    mapped.fetch_sub(block.length, std::memory_order_relaxed);
    mappedByAll.fetch_sub(block.length, std::memory_order_relaxed);
}

void MappedBlocks::Kept(std::ptrdiff_t change) {
    keptBytes += static_cast<std::size_t>(change);
    keptByAll.fetch_add(static_cast<std::size_t>(change), std::memory_order_relaxed);
}

auto MappedBlocks::Map(std::size_t length) -> Block {
    std::size_t const size = Rounded(std::max<std::size_t>(length, 1));
    if (size == 0) return {};
    if (closed.load(std::memory_order_relaxed)) return Fresh(size);
    std::vector<Block> surplus;
    Block block;
    std::size_t mostBefore = 0;
    {
        std::lock_guard lock(mutex);
        auto const fitting = Fitting(size);
        if (fitting != kept.end()) {
            block = {fitting->start, size};
            // What the request leaves goes back to the system.
            if (fitting->length > size) {
                surplus.push_back(
                    {static_cast<std::byte*>(fitting->start) + size, fitting->length - size});
            }
            Kept(-static_cast<std::ptrdiff_t>(fitting->length));
            kept.erase(fitting);
        }
        inUseBytes += size;
        mostBefore = mostInUse;
        mostInUse = std::max(mostInUse, inUseBytes);
        TakeOverPeak(surplus);
    }
    // What goes is unmapped first, so that its address space serves the
    // new mapping.
    for (Block const& b : surplus) Unmapped(b);
    if (!block.start) block = Fresh(size);
    bool released = false;
    if (!block.start && KeptBytes() > 0) {
        // What is kept serves no request of this size: it goes rather than
        // leave the request without memory.
        Release();
        released = true;
        block = Fresh(size);
    }
    if (!block.start) {
        std::lock_guard lock(mutex);
        inUseBytes -= size;
        // A release counted the peak afresh, from what was in use then.
        mostInUse = released ? inUseBytes : std::max(mostBefore, inUseBytes);
    }
    return block;
}

void MappedBlocks::Unmap(Block block) {
    if (!block.start) return;
    if (!closed.load(std::memory_order_relaxed)) {
        std::vector<Block> surplus;
        std::unique_lock lock(mutex);
        // Closed meanwhile: the owner keeps nothing more.
        if (!closed.load(std::memory_order_relaxed)) {
            inUseBytes -= block.length;
            kept.push_back(block);
            Kept(static_cast<std::ptrdiff_t>(block.length));
            TakeOverPeak(surplus);
            lock.unlock();
            for (Block const& b : surplus) Unmapped(b);
            return;
        }
    }
    Unmapped(block);
}

void MappedBlocks::Release() {
    std::vector<Block> all;
    {
        std::lock_guard lock(mutex);
        all.swap(kept);
        Kept(-static_cast<std::ptrdiff_t>(keptBytes));
        mostInUse = inUseBytes;
    }
    for (Block const& b : all) Unmapped(b);
}

void MappedBlocks::GiveBackKept() {
    std::vector<Block> all;
    {
        std::lock_guard lock(mutex);
        all.swap(kept);
        Kept(-static_cast<std::ptrdiff_t>(keptBytes));
    }
    for (Block const& b : all) Unmapped(b);
}

void MappedBlocks::Close() {
    {
        std::lock_guard lock(mutex);
        closed.store(true, std::memory_order_relaxed);
    }
    Release();
}

void MappedBlocks::CountFromHere() {
    std::lock_guard lock(mutex);
    mostInUse = inUseBytes + keptBytes;
}

void MappedBlocks::MakeRoom(std::size_t bytes) {
    std::vector<Block> surplus;
    {
        std::lock_guard lock(mutex);
        // Less than a granule over the peak is not worth a working image.
        TakeOverPeak(surplus, bytes > granule ? bytes - granule : 0);
    }
    for (Block const& b : surplus) Unmapped(b);
}

std::size_t MappedBlocks::KeptBytes() const {
    std::lock_guard lock(mutex);
    return keptBytes;
}

auto MappedBlocks::Fitting(std::size_t size) -> std::vector<Block>::iterator {
    // The shortest that holds the request and is less than twice as long: a
    // longer one is kept for a request of its own size.
    auto fitting = kept.end();
    for (auto k = kept.begin(); k != kept.end(); ++k) {
        if (k->length >= size && k->length / 2 < size &&
            (fitting == kept.end() || k->length < fitting->length)) {
            fitting = k;
        }
    }
    return fitting;
}

void MappedBlocks::TakeOverPeak(std::vector<Block>& out, std::size_t foreseen) {
    auto const unmap = [&](std::vector<Block>::iterator k) {
        Kept(-static_cast<std::ptrdiff_t>(k->length));
        out.push_back(*k);
        kept.erase(k);
    };
    while (kept.size() > kKeptCountAtMost) unmap(kept.begin());
    std::size_t const held = inUseBytes + foreseen;
    std::size_t const allowed = mostInUse > held ? mostInUse - held : 0;
    while (keptBytes > allowed) {
        // The shortest that covers the excess, else the longest.
        std::size_t const excess = keptBytes - allowed;
        auto victim = kept.begin();
        for (auto k = kept.begin(); k != kept.end(); ++k) {
            bool const covers = k->length >= excess;
            bool const victimCovers = victim->length >= excess;
            if (covers ? !victimCovers || k->length < victim->length
                       : !victimCovers && k->length > victim->length) {
                victim = k;
            }
        }
        unmap(victim);
    }
}
