#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

// The large buffers of one owner (a render, or a batch of renders), each an
// anonymous mapping of its own, its pages faulted in on first use. A mapping
// given back is kept for the owner's next request rather than unmapped: a
// render frees and asks for working images of about the same sizes block
// after block, and a kept mapping's pages are already there. The shortest
// kept mapping that holds a request with less than half to spare serves it,
// and gives the pages past it back.
//
// What is kept never takes the owner above the most it had in use at once
// since its last release: a render's plan counts its peak, and the budget
// reserved that, so keeping costs no promise. A kept mapping that no request
// fits goes before a new one would pass that peak. Kept mappings are the
// owner's alone: no other render reuses them, and another gives them back
// only when it asks for their room (GiveBackKept). Once the owner
// has ended (Close), nothing is kept, and the mappings still in use are
// unmapped as they come back. Safe to use from any thread; the lock guards
// only this owner's kept mappings, and a closed owner takes none.
class MappedBlocks {
public:
    // A request of at least half a granule (a power of two, 0: a page) is
    // mapped as whole granules on a granule's boundary, so that the system
    // can give it huge pages.
    explicit MappedBlocks(std::size_t granule = 0);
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
    // Unmaps every kept mapping, and counts the peak afresh.
    void Release();
    // Unmaps every kept mapping, the peak as it was (another asks for their
    // room).
    void GiveBackKept();
    // The owner has ended: what is kept goes, and nothing is kept from now.
    void Close();
    bool Closed() const { return closed.load(std::memory_order_relaxed); }
    // From now on, what is mapped stays within what is mapped now and what
    // the mappings in use grow by beyond what they are now (the owner has
    // measured its room, and its plan counts its growth from here).
    void CountFromHere();
    // Unmaps kept mappings so that `bytes` more, which the owner is about to
    // take elsewhere (a photo's file, its encoded copy), would not take it
    // more than a granule above its peak.
    void MakeRoom(std::size_t bytes);

    // This owner's bytes of mappings nobody uses, and of mappings in use and
    // kept.
    std::size_t KeptBytes() const;
    std::size_t MappedBytes() const { return mapped.load(std::memory_order_relaxed); }
    // The owner's buffers from the heap (the small ones, and every one in a
    // sanitizer's build), counted beside its mappings as they come and go,
    // and what it holds in all: what a reservation of its render spent.
    void HeapTaken(std::size_t bytes) { heap.fetch_add(bytes, std::memory_order_relaxed); }
    void HeapGiven(std::size_t bytes) { heap.fetch_sub(bytes, std::memory_order_relaxed); }
    std::size_t HeldBytes() const { return MappedBytes() + heap.load(std::memory_order_relaxed); }
    // The same of every owner in the process.
    static std::size_t KeptByAll();
    static std::size_t MappedByAll();
    // The length a request of length bytes is mapped with (0 when that does
    // not fit).
    std::size_t Rounded(std::size_t length) const;

    // length rounded up to whole pages (0 when that does not fit).
    static std::size_t PageRounded(std::size_t length);

private:
    // A new mapping of size bytes, starting on a granule's boundary when it
    // is whole granules.
    Block Fresh(std::size_t size);
    void Unmapped(Block block);
    // The kept mapping that serves a request of size bytes (end when none does).
    std::vector<Block>::iterator Fitting(std::size_t size);
    // Takes kept mappings out until they, what is in use and `foreseen`
    // bytes taken elsewhere stay within the peak; the caller unmaps them once
    // the lock is let go.
    void TakeOverPeak(std::vector<Block>& out, std::size_t foreseen = 0);
    void Kept(std::ptrdiff_t change);

    std::size_t const granule;
    std::atomic<bool> closed{false};
    mutable std::mutex mutex;
    std::vector<Block> kept;  // oldest first
    std::size_t keptBytes = 0;
    std::size_t inUseBytes = 0;
    // The most in use at once since the last release (or count from here).
    std::size_t mostInUse = 0;
    std::atomic<std::size_t> mapped{0};
    std::atomic<std::size_t> heap{0};
};
