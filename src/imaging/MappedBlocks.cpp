#include "imaging/MappedBlocks.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace {

// More kept mappings than this are not worth a search: a render's block
// frees a handful of large images.
constexpr std::size_t kKeptCountAtMost = 64;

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

MappedBlocks::MappedBlocks(std::size_t keptAtMost, std::size_t overPeakAtMost, Resident resident,
                           std::size_t granule)
    : keptAtMost(keptAtMost),
      overPeakAtMost(overPeakAtMost),
      resident(std::move(resident)),
      granule(std::max(granule, PageSize())) {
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

auto MappedBlocks::Fresh(std::size_t size) const -> Block {
    // Over-mapped by a granule less a page, then cut to the boundary: the
    // system places a mapping on any page. Where the address space has no
    // room for the spare, the mapping is taken as the system places it.
    std::size_t const align = size % granule == 0 ? granule : PageSize();
    std::size_t const spare = align - PageSize();
    if (size > SIZE_MAX - spare) return {};
    int const protection = PROT_READ | PROT_WRITE;
    int const flags = MAP_PRIVATE | MAP_ANONYMOUS;
    void* mapped = mmap(nullptr, size + spare, protection, flags, -1, 0);
    if (mapped == MAP_FAILED) {
        mapped = spare ? mmap(nullptr, size, protection, flags, -1, 0) : MAP_FAILED;
        if (mapped == MAP_FAILED) return {};
        PreferHugePages(mapped, size);
        return {mapped, size};
    }
    auto* const first = static_cast<std::byte*>(mapped);
    auto* const start = first + (RoundedUp(reinterpret_cast<std::uintptr_t>(first), align) -
                                 reinterpret_cast<std::uintptr_t>(first));
    std::size_t const head = static_cast<std::size_t>(start - first);
    if (head) munmap(first, head);
    if (spare > head) munmap(start + size, spare - head);
    PreferHugePages(start, size);
    return {start, size};
}

std::size_t MappedBlocks::ProcessResident() {
    // The second figure of statm: resident pages.
    int const file = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0) return 0;
    char text[128];
    ssize_t const got = read(file, text, sizeof text - 1);
    close(file);
    if (got <= 0) return 0;
    text[got] = '\0';
    unsigned long long size = 0, pages = 0;
    if (std::sscanf(text, "%llu %llu", &size, &pages) != 2) return 0;
    return static_cast<std::size_t>(pages) * PageSize();
}

auto MappedBlocks::Map(std::size_t length) -> Block {
    std::size_t const size = Rounded(std::max<std::size_t>(length, 1));
    if (size == 0) return {};
    // Measured before the lock: the system's count takes a file's read.
    std::size_t const now = resident();
    std::vector<Block> surplus;
    Block block;
    std::size_t mostBefore = 0, held = 0, mostInUseBefore = 0;
    {
        std::lock_guard lock(mutex);
        // The kept mappings are resident; the new one will be.
        held = now ? (now > keptBytes ? now - keptBytes : 0) + size : 0;
        auto const fitting = Fitting(size);
        if (fitting != kept.end()) {
            block = {fitting->start, size};
            // What the request leaves goes back to the system.
            if (fitting->length > size) {
                surplus.push_back(
                    {static_cast<std::byte*>(fitting->start) + size, fitting->length - size});
            }
            keptBytes -= fitting->length;
            kept.erase(fitting);
        }
        inUseBytes += size;
        mostBefore = mostHeld;
        mostInUseBefore = mostInUse;
        mostInUse = std::max(mostInUse, inUseBytes);
        TakeOverBound(held, surplus);
        Counted();
    }
    // What goes is unmapped first, so that its address space serves the
    // new mapping.
    for (Block const& b : surplus) munmap(b.start, b.length);
    if (!block.start) block = Fresh(size);
    if (!block.start && KeptBytes() > 0) {
        // What is kept serves no request of this size: it goes rather than
        // leave the request without memory.
        Release();
        block = Fresh(size);
    }
    if (!block.start) {
        std::lock_guard lock(mutex);
        inUseBytes -= size;
        if (mostHeld == held) mostHeld = mostBefore;
        if (mostInUse == inUseBytes + size) mostInUse = mostInUseBefore;
        Counted();
    }
    return block;
}

void MappedBlocks::Unmap(Block block) {
    if (!block.start) return;
    std::size_t const now = resident();
    std::vector<Block> surplus;
    {
        std::lock_guard lock(mutex);
        inUseBytes -= block.length;
        kept.push_back(block);
        keptBytes += block.length;
        // Its pages are still resident, now among the kept ones.
        TakeOverBound(now > keptBytes ? now - keptBytes : 0, surplus);
        Counted();
    }
    for (Block const& b : surplus) munmap(b.start, b.length);
}

void MappedBlocks::Release() {
    std::vector<Block> all;
    {
        std::lock_guard lock(mutex);
        all.swap(kept);
        keptBytes = 0;
        mostHeld = 0;
        keptAtMark = 0;
        mostInUse = inUseBytes;
        Counted();
    }
    for (Block const& b : all) munmap(b.start, b.length);
}

void MappedBlocks::Mark(bool earlierStands) {
    std::size_t const now = earlierStands ? resident() : 0;
    std::vector<Block> surplus;
    {
        std::lock_guard lock(mutex);
        // What is mapped stays within what was kept at the mark and the most
        // in use since: with the least kept at either mark and what is in
        // use now, it stays within both bounds whatever is taken later.
        keptAtMark = earlierStands ? std::min(keptAtMark, keptBytes) : keptBytes;
        mostInUse = inUseBytes;
        if (keptBytes > keptAtMark) TakeOverBound(now > keptBytes ? now - keptBytes : 0, surplus);
        Counted();
    }
    for (Block const& b : surplus) munmap(b.start, b.length);
}

void MappedBlocks::MakeRoom(std::size_t bytes) {
    std::size_t const now = resident();
    std::vector<Block> surplus;
    {
        std::lock_guard lock(mutex);
        std::size_t const held = now ? (now > keptBytes ? now - keptBytes : 0) + bytes : 0;
        TakeOverBound(held, surplus, true);
        Counted();
    }
    for (Block const& b : surplus) munmap(b.start, b.length);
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

void MappedBlocks::TakeOverBound(std::size_t held, std::vector<Block>& out, bool foreseen) {
    auto const unmap = [&](std::vector<Block>::iterator k) {
        keptBytes -= k->length;
        out.push_back(*k);
        kept.erase(k);
    };
    while (kept.size() > kKeptCountAtMost) unmap(kept.begin());
    if (!foreseen) mostHeld = std::max(mostHeld, held);
    // Pages kept beyond this would hold the process above its peak, or map
    // more than was mapped at the mark and the growth of what is in use.
    std::size_t const below = mostHeld > held ? mostHeld - held : 0;
    std::size_t const grown = mostInUse > inUseBytes ? mostInUse - inUseBytes : 0;
    std::size_t const allowed =
        held ? std::min({keptAtMost, below + overPeakAtMost, keptAtMark + grown}) : 0;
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
