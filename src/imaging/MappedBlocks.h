#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

// Large buffers as anonymous mappings of their own, each page faulted in on
// first use. A mapping given back is kept for the next request rather than
// unmapped: a render frees and asks for working images of about the same
// sizes block after block, and a kept mapping's pages are already there.
// Blocks at the photo's edges ask for less than the others, so a kept
// mapping up to twice as long as a request serves it whole. The kept ones
// never take the mapped total above the most that was in use at once since
// the last release, so they raise no peak: over it, the oldest lose pages
// from their ends. Safe to use from any thread.
class MappedBlocks {
public:
    // Keeps at most keptAtMost bytes of mappings nobody uses.
    explicit MappedBlocks(std::size_t keptAtMost);
    ~MappedBlocks();
    MappedBlocks(MappedBlocks const&) = delete;
    MappedBlocks& operator=(MappedBlocks const&) = delete;

    struct Block {
        void* start = nullptr;
        std::size_t length = 0;
    };

    // A readable and writable mapping of at least length bytes, page
    // aligned, its contents unspecified; a null start when there is no
    // memory for it.
    Block Map(std::size_t length);
    // Takes back a mapping Map gave.
    void Unmap(Block block);
    // Unmaps every kept mapping, and counts the most in use at once afresh.
    void Release();

    // Bytes of mappings nobody uses.
    std::size_t KeptBytes() const;
    // Bytes of mappings in use and kept.
    std::size_t MappedBytes() const;

    // length rounded up to whole pages (0 when that does not fit).
    static std::size_t PageRounded(std::size_t length);

private:
    // The kept mapping that serves a request of size bytes best (end when none does).
    std::vector<Block>::iterator Fitting(std::size_t size);
    // Takes kept mappings, or the ends of the oldest, out until the bounds
    // hold; the caller unmaps them once the lock is let go.
    void TakeOverBound(std::vector<Block>& out);

    std::size_t const keptAtMost;
    mutable std::mutex mutex;
    std::vector<Block> kept;  // oldest first
    std::size_t keptBytes = 0;
    std::size_t inUseBytes = 0;
    std::size_t mostInUse = 0;
};
