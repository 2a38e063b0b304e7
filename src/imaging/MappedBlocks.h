#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

// Large buffers as anonymous mappings of their own, each page faulted in on
// first use. A mapping given back is kept for the next request rather than
// unmapped: a render frees and asks for working images of about the same
// sizes block after block, and a kept mapping's pages are already there.
// The shortest kept mapping that holds a request with less than half to
// spare serves it, and gives the pages past it back.
//
// Kept pages must not raise the process's peak: what it holds stays within
// the most it would have held without them since the last release, give or
// take overPeakAtMost (the system's count moves by a few pages with every
// allocation elsewhere, and a working image is not worth unmapping for
// them). That is measured, not counted, whenever a mapping is asked for or
// given back: buffers fill up after they are made (a render's output photo,
// block by block), so kept mappings are unmapped as the rest of the process
// grows, whole so that the others keep serving requests of their size.
//
// Nor must they take address space that nobody counted: since the last mark
// (Mark, as a render measures what the process may still take), what is
// mapped stays within what was mapped then and what the mappings in use grew
// by at most, so that a render whose plan counts what it uses maps no more.
// A kept mapping that no request fits goes before a new one is mapped.
// Safe to use from any thread.
class MappedBlocks {
public:
    // The bytes the process holds in memory now (0: unknown, keep nothing).
    using Resident = std::function<std::size_t()>;

    // Keeps at most keptAtMost bytes of mappings nobody uses. A request of
    // at least half a granule (a power of two, 0: a page) is mapped as whole
    // granules on a granule's boundary, so that the system can give it huge
    // pages.
    explicit MappedBlocks(std::size_t keptAtMost, std::size_t overPeakAtMost = 0,
                          Resident resident = ProcessResident, std::size_t granule = 0);
    ~MappedBlocks();
    MappedBlocks(MappedBlocks const&) = delete;
    MappedBlocks& operator=(MappedBlocks const&) = delete;

    struct Block {
        void* start = nullptr;
        std::size_t length = 0;
    };

    // A readable and writable mapping of length bytes rounded up to whole
    // pages (or granules), its contents unspecified; a null start when there
    // is no memory for it.
    Block Map(std::size_t length);
    // Takes back a mapping Map gave.
    void Unmap(Block block);
    // Unmaps every kept mapping, and measures the peak afresh.
    void Release();
    // From now on, what is mapped stays within what is mapped now and what
    // the mappings in use grow by beyond what they are now. Where an earlier
    // mark stands (a render that counted by it is under way), its bound
    // holds too: the kept mappings stay within what was kept at either.
    void Mark(bool earlierStands = false);
    // Unmaps kept mappings so that `bytes` more, which the process is about
    // to take elsewhere, would not take it above its peak.
    void MakeRoom(std::size_t bytes);

    // Bytes of mappings nobody uses.
    std::size_t KeptBytes() const;
    // Bytes of mappings in use and kept, as the last change left them; read
    // without the lock, which guards only the kept mappings.
    std::size_t MappedBytes() const { return mapped.load(std::memory_order_relaxed); }
    // The length a request of length bytes is mapped with (0 when that does
    // not fit).
    std::size_t Rounded(std::size_t length) const;

    // length rounded up to whole pages (0 when that does not fit).
    static std::size_t PageRounded(std::size_t length);
    // The process's resident bytes as the system counts them (0 when it
    // cannot tell).
    static std::size_t ProcessResident();

private:
    // A new mapping of size bytes, starting on a granule's boundary when it
    // is whole granules.
    Block Fresh(std::size_t size) const;
    // The kept mapping that serves a request of size bytes (end when none does).
    std::vector<Block>::iterator Fitting(std::size_t size);
    // With `held` bytes held by the process without the kept ones: takes
    // kept mappings out until the bounds hold (see the class); the caller
    // unmaps them once the lock is let go. A held figure that is only
    // foreseen does not count towards the peak.
    void TakeOverBound(std::size_t held, std::vector<Block>& out, bool foreseen = false);
    // Tells `mapped` what the lock's holder left.
    void Counted() { mapped.store(inUseBytes + keptBytes, std::memory_order_relaxed); }

    std::size_t const keptAtMost;
    std::size_t const overPeakAtMost;
    Resident const resident;
    std::size_t const granule;
    mutable std::mutex mutex;
    std::vector<Block> kept;  // oldest first
    std::size_t keptBytes = 0;
    std::size_t inUseBytes = 0;
    // The most the process held without the kept mappings.
    std::size_t mostHeld = 0;
    // What was kept at the last mark, and the most in use since.
    std::size_t keptAtMark = 0;
    std::size_t mostInUse = 0;
    std::atomic<std::size_t> mapped{0};
};
