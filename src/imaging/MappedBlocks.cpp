#include "imaging/MappedBlocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// More kept mappings than this are not worth a search: a render's block
// frees a handful of large images.
constexpr std::size_t kKeptCountAtMost = 64;

std::size_t PageSize() {
    static std::size_t const size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// New pages come 2 MiB at a time where the system allows it: a working
// image is written end to end right after it is made, and a fault per 4 KiB
// page costs more than filling it.
void PreferHugePages(void* block, std::size_t length) {
    madvise(block, length, MADV_HUGEPAGE);
}

MappedBlocks::Block Fresh(std::size_t size) {
    void* const block =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return {};
    PreferHugePages(block, size);
    return {block, size};
}

}  // namespace

MappedBlocks::MappedBlocks(std::size_t keptAtMost) : keptAtMost(keptAtMost) {}

MappedBlocks::~MappedBlocks() {
    Release();
}

std::size_t MappedBlocks::PageRounded(std::size_t length) {
    std::size_t const page = PageSize();
    if (length > SIZE_MAX - (page - 1)) return 0;
    return (length + page - 1) / page * page;
}

auto MappedBlocks::Map(std::size_t length) -> Block {
    std::size_t const size = PageRounded(std::max<std::size_t>(length, 1));
    if (size == 0) return {};
    std::vector<Block> surplus;
    std::size_t mostBefore = 0;
    {
        std::lock_guard lock(mutex);
        auto const fitting = Fitting(size);
        if (fitting != kept.end()) {
            Block const reused = *fitting;
            keptBytes -= reused.length;
            kept.erase(fitting);
            inUseBytes += reused.length;
            mostInUse = std::max(mostInUse, inUseBytes);
            return reused;
        }
        mostBefore = mostInUse;
        inUseBytes += size;
        mostInUse = std::max(mostInUse, inUseBytes);
        TakeOverBound(surplus);
    }
    // The surplus goes last, so that the new mapping cannot take its place.
    Block const block = Fresh(size);
    if (!block.start) {
        std::lock_guard lock(mutex);
        inUseBytes -= size;
        mostInUse = std::max(mostBefore, inUseBytes);
        TakeOverBound(surplus);
    }
    for (Block const& b : surplus) munmap(b.start, b.length);
    return block;
}

void MappedBlocks::Unmap(Block block) {
    if (!block.start) return;
    std::vector<Block> surplus;
    {
        std::lock_guard lock(mutex);
        inUseBytes -= block.length;
        kept.push_back(block);
        keptBytes += block.length;
        TakeOverBound(surplus);
    }
    for (Block const& b : surplus) munmap(b.start, b.length);
}

void MappedBlocks::Release() {
    std::vector<Block> all;
    {
        std::lock_guard lock(mutex);
        all.swap(kept);
        keptBytes = 0;
        mostInUse = inUseBytes;
    }
    for (Block const& b : all) munmap(b.start, b.length);
}

std::size_t MappedBlocks::KeptBytes() const {
    std::lock_guard lock(mutex);
    return keptBytes;
}

std::size_t MappedBlocks::MappedBytes() const {
    std::lock_guard lock(mutex);
    return inUseBytes + keptBytes;
}

auto MappedBlocks::Fitting(std::size_t size) -> std::vector<Block>::iterator {
    // The shortest that holds the request and is less than twice as long.
    auto fitting = kept.end();
    for (auto k = kept.begin(); k != kept.end(); ++k) {
        if (k->length >= size && k->length / 2 < size &&
            (fitting == kept.end() || k->length < fitting->length)) {
            fitting = k;
        }
    }
    return fitting;
}

void MappedBlocks::TakeOverBound(std::vector<Block>& out) {
    auto const unmapOldest = [&] {
        keptBytes -= kept.front().length;
        out.push_back(kept.front());
        kept.erase(kept.begin());
    };
    while (kept.size() > kKeptCountAtMost) unmapOldest();
    std::size_t const spare = mostInUse > inUseBytes ? mostInUse - inUseBytes : 0;
    std::size_t const allowed = std::min(keptAtMost, spare);
    while (keptBytes > allowed) {
        // Lengths are whole pages, so the excess is too. Only the excess
        // goes: the rest of a mapping still serves a request.
        std::size_t const excess = keptBytes - allowed;
        Block& oldest = kept.front();
        if (oldest.length <= excess) {
            unmapOldest();
            continue;
        }
        oldest.length -= excess;
        out.push_back({static_cast<std::byte*>(oldest.start) + oldest.length, excess});
        keptBytes -= excess;
    }
}
