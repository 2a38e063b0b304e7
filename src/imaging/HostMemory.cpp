#include "imaging/HostMemory.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "imaging/MappedBlocks.h"

namespace {

// Pixel buffers from this size on are mappings of their own, kept for reuse
// by their owner when freed. From the heap, the large working images that
// render tasks free on many threads stay resident in the allocator's
// per-thread pools, and a render would hold far more memory than one block
// needs. Sanitizer builds keep every buffer on the heap, where they check it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kMappedFrom = ~std::size_t{0};
#else
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;
#endif

// Buffers are mapped in whole huge pages where they are at least half of
// one: a fault per small page costs far more than filling it, and most of all
// under a hypervisor that traps every fault. A buffer of 1 to 2 MiB (a
// thread's rows) then takes 2 MiB.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Before the pixels, keeping them as aligned as the heap's blocks: how the
// block was made (its mapped length, 0 from the heap), the size asked for,
// then the owner it goes back to (or, from the heap, whose count it leaves).
constexpr std::size_t kHeader = 64;

struct Header {
    std::size_t mapped;
    std::size_t size;
    HostBuffers owner;
};
static_assert(sizeof(Header) <= kHeader);

// The owner of this thread's buffers.
thread_local HostBuffers threadsOwner;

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

// The buffers no work owns: mapped and unmapped each on its own. Never
// destroyed: buffers may be freed during the program's exit.
MappedBlocks& Unowned() {
    static MappedBlocks* const blocks = [] {
        auto* const made = new MappedBlocks(kHugePage);
        made->Close();
        return made;
    }();
    return *blocks;
}

// Every owner that lives, for another to ask for what it keeps. Taken only
// as an owner begins or ends, or is asked; never on an allocation.
struct Owners {
    std::mutex lock;
    std::vector<std::weak_ptr<MappedBlocks>> all;
};

Owners& TheOwners() {
    static Owners* const owners = new Owners;
    return *owners;
}

MappedBlocks& Of(HostBuffers const& owner) {
    return owner ? *owner : Unowned();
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
        MappedBlocks::Block const mapped = Of(threadsOwner).Map(total);
        if (!mapped.start) return nullptr;
        block = mapped.start;
        new (block) Header{mapped.length, size, threadsOwner};
    } else {
        block = std::malloc(total);
        if (!block) return nullptr;
        new (block) Header{0, size, threadsOwner};
        onTheHeap.fetch_add(HeapLength(total), std::memory_order_relaxed);
        if (threadsOwner) threadsOwner->HeapTaken(HeapLength(total));
    }
    CountIn(size);
    return static_cast<std::byte*>(block) + kHeader;
}

void host_free(void* p) {
    if (!p) return;
    void* const block = static_cast<std::byte*>(p) - kHeader;
    auto* const header = static_cast<Header*>(block);
    std::size_t const mapped = header->mapped, size = header->size;
    // Out of the header before its pages are kept or go.
    HostBuffers const owner = std::move(header->owner);
    header->~Header();
    inUse.fetch_sub(size, std::memory_order_relaxed);
    if (mapped) {
        Of(owner).Unmap({block, mapped});
    } else {
        onTheHeap.fetch_sub(HeapLength(size + kHeader), std::memory_order_relaxed);
        if (owner) owner->HeapGiven(HeapLength(size + kHeader));
        std::free(block);
    }
}

HostBuffers host_buffers_here() {
    return threadsOwner;
}

HostBuffersHere::HostBuffersHere(HostBuffers buffers)
    : previous(std::exchange(threadsOwner, std::move(buffers))) {}

HostBuffersHere::~HostBuffersHere() {
    threadsOwner = std::move(previous);
}

HostBuffersOwner::HostBuffersOwner() {
    // An owner that has ended (a render whose events started this one) keeps
    // nothing: this one takes their place.
    if (threadsOwner && !threadsOwner->Closed()) return;
    own = std::make_shared<MappedBlocks>(kHugePage);
    installed = std::make_unique<HostBuffersHere>(own);
    Owners& owners = TheOwners();
    std::lock_guard const held(owners.lock);
    std::erase_if(owners.all, [](auto const& owner) { return owner.expired(); });
    owners.all.push_back(own);
}

HostBuffersOwner::~HostBuffersOwner() {
    installed.reset();
    if (!own) return;
    own->Close();
    Owners& owners = TheOwners();
    std::lock_guard const held(owners.lock);
    std::erase_if(owners.all,
                  [this](auto const& owner) { return owner.expired() || owner.lock() == own; });
}

void host_trim() {
    if (threadsOwner) threadsOwner->Release();
}

void host_trim_every_owner() {
    host_trim();
    std::vector<HostBuffers> others;
    {
        Owners& owners = TheOwners();
        std::lock_guard const held(owners.lock);
        for (auto const& owner : owners.all) {
            if (HostBuffers const live = owner.lock(); live && live != threadsOwner) {
                others.push_back(live);
            }
        }
    }
    for (HostBuffers const& other : others) other->GiveBackKept();
}

void host_count_from_here() {
    if (threadsOwner) threadsOwner->CountFromHere();
}

void host_make_room(unsigned long bytes) {
    if (threadsOwner) threadsOwner->MakeRoom(bytes);
}

unsigned long host_mapped_length(unsigned long size) {
    if (size > ~std::size_t{0} - kHeader - 4096) return size;
    std::size_t const total = size + kHeader;
    return size >= kMappedFrom ? Unowned().Rounded(total) : HeapLength(total);
}

unsigned long host_kept_bytes() {
    return MappedBlocks::KeptByAll();
}

unsigned long host_in_use_bytes() {
    return inUse.load(std::memory_order_relaxed);
}

unsigned long host_most_in_use_bytes() {
    return mostInUse.load(std::memory_order_relaxed);
}

unsigned long host_mapped_bytes() {
    return onTheHeap.load(std::memory_order_relaxed) + MappedBlocks::MappedByAll();
}

unsigned long host_most_mapped_bytes() {
    return mostMapped.load(std::memory_order_relaxed);
}

void host_reset_most_in_use() {
    mostInUse.store(inUse.load(std::memory_order_relaxed), std::memory_order_relaxed);
    mostMapped.store(host_mapped_bytes(), std::memory_order_relaxed);
}
