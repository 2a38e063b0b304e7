// The one allocation pair for pixel memory.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "imaging/HostMemory.h"

namespace {

constexpr unsigned long kMiB = 1ul << 20;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOnTheHeap = true;
#else
constexpr bool kOnTheHeap = false;
#endif

// Whether the page the buffer starts on is mapped: mincore fails on a hole.
bool IsMapped(void const* buffer) {
    auto const page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    auto* const start =
        reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(buffer) / page * page);
    unsigned char residency = 0;
    return mincore(start, 1, &residency) == 0;
}

class HostMemorySizes : public testing::TestWithParam<unsigned long> {};

TEST_P(HostMemorySizes, EveryByteIsWritableAndThePixelsAreAlignedAsTheHeapsBlocks) {
    unsigned long const size = GetParam();
    auto* const p = static_cast<unsigned char*>(host_malloc(size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
    std::memset(p, 0xa5, size);
    if (size > 0) {
        EXPECT_EQ(p[size - 1], 0xa5);
    }
    host_free(p);
}

// Either side of the size from which buffers are mappings of their own.
INSTANTIATE_TEST_SUITE_P(Bytes, HostMemorySizes,
                         testing::Values(0ul, 1ul, 63ul, 4095ul, kMiB - 65, kMiB - 64, kMiB - 1,
                                         kMiB, kMiB + 1, 5 * kMiB + 3, 48 * kMiB));

// Under AddressSanitizer this needs the allocator to return null, as this
// program's options ask (ImageBufferTest.cpp).
TEST(HostMemory, ASizeNoMemoryHoldsGetsNull) {
    for (unsigned long const size : {~0ul, ~0ul - 64, ~0ul - 4096 - 64, 1ul << 62}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(host_malloc(size), nullptr);
    }
    host_free(nullptr);
}

TEST(HostMemory, AFreedLargeBufferServesTheNextOneWithItsPagesUntilTrimmed) {
    if (kOnTheHeap) GTEST_SKIP() << "sanitizer builds keep every buffer on the heap";
    HostBuffersOwner const owner;
    auto* const first = static_cast<unsigned char*>(host_malloc(8 * kMiB));
    ASSERT_NE(first, nullptr);
    std::memset(first, 0x3c, 8 * kMiB);
    host_free(first);
    auto* const second = static_cast<unsigned char*>(host_malloc(8 * kMiB));
    ASSERT_EQ(second, first);
    // A fresh mapping would read 0.
    EXPECT_EQ(second[0], 0x3c);
    EXPECT_EQ(second[8 * kMiB - 1], 0x3c);
    host_free(second);

    host_trim();
    EXPECT_FALSE(IsMapped(first));
}

// A thread no render owns keeps nothing: each buffer goes as it is freed.
TEST(HostMemory, WithoutAnOwnerAFreedLargeBufferGoesAtOnce) {
    if (kOnTheHeap) GTEST_SKIP() << "sanitizer builds keep every buffer on the heap";
    ASSERT_EQ(host_buffers_here(), nullptr);
    unsigned long const kept = host_kept_bytes();
    void* const buffer = host_malloc(8 * kMiB);
    ASSERT_NE(buffer, nullptr);
    host_free(buffer);
    EXPECT_EQ(host_kept_bytes(), kept);
    EXPECT_FALSE(IsMapped(buffer));
}

// Two renders side by side: each keeps what its own work freed, on whatever
// thread it was freed, and neither's trim nor end gives back the other's.
TEST(HostMemory, ARendersKeptBuffersAreItsOwn) {
    if (kOnTheHeap) GTEST_SKIP() << "sanitizer builds keep every buffer on the heap";
    unsigned long const before = host_kept_bytes();
    unsigned long const eight = host_mapped_length(8 * kMiB), four = host_mapped_length(4 * kMiB);
    std::optional<HostBuffersOwner> mine(std::in_place);
    ASSERT_TRUE(mine->Owns());
    HostBuffers const own = host_buffers_here();
    // A buffer of the render's, freed on another thread, comes back to it.
    void* const buffer = host_malloc(8 * kMiB);
    std::thread([buffer] { host_free(buffer); }).join();
    ASSERT_EQ(host_kept_bytes(), before + eight);
    std::thread([before, eight, four] {
        HostBuffersOwner const other;
        host_free(host_malloc(4 * kMiB));
        EXPECT_EQ(host_kept_bytes(), before + eight + four);
        host_trim();
        EXPECT_EQ(host_kept_bytes(), before + eight);
    }).join();
    EXPECT_EQ(host_kept_bytes(), before + eight);
    {
        // A render within this one uses its buffers.
        HostBuffersOwner const within;
        EXPECT_FALSE(within.Owns());
        EXPECT_EQ(host_buffers_here(), own);
    }
    EXPECT_EQ(host_malloc(8 * kMiB), buffer);
    host_free(buffer);
    mine.reset();
    EXPECT_EQ(host_kept_bytes(), before);
    EXPECT_EQ(host_buffers_here(), nullptr);
}

// Work that events start while a render waits (a thumbnail, on the thread of
// a batch that has ended meanwhile) owns its buffers itself: an owner that has
// ended hands nothing on.
TEST(HostMemory, AnEndedOwnerIsNoOwner) {
    HostBuffers ended;
    {
        HostBuffersOwner const batch;
        ended = host_buffers_here();
    }
    HostBuffersHere const carried(ended);
    HostBuffersOwner const render;
    EXPECT_TRUE(render.Owns());
    EXPECT_NE(host_buffers_here(), ended);
}

// What a plan counts of a buffer is the address space it takes: a buffer of
// 1 to 2 MiB (a thread's rows) takes a whole huge page, and the heap's
// buffers their own count and alignment.
TEST(HostMemory, ABufferTakesTheAddressSpaceItsLengthSays) {
    for (unsigned long const size : {100ul, 70 * 1024ul, kMiB + 1, 3 * kMiB + 5, 9 * kMiB}) {
        SCOPED_TRACE(size);
        unsigned long const length = host_mapped_length(size);
        EXPECT_GE(length, size);
        if (!kOnTheHeap && size > kMiB) EXPECT_EQ(length % (2 * kMiB), 0u);
        unsigned long const before = host_mapped_bytes();
        void* const p = host_malloc(size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(host_mapped_bytes() - before, length);
        host_free(p);
    }
    if (!kOnTheHeap) EXPECT_EQ(host_mapped_length(kMiB + 1), 2 * kMiB);
}

// A render's tasks allocate and free working images on many threads at once:
// no buffer is handed out twice, and every one keeps what its thread wrote.
TEST(HostMemory, ManyThreadsAllocateAndFreeAtOnce) {
    constexpr int kThreads = 8;
    HostBuffersOwner const render;
    HostBuffers const buffers = host_buffers_here();
    std::vector<std::thread> threads;
    std::vector<int> faults(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &faults, buffers] {
            HostBuffersHere const owned(buffers);
            std::mt19937 random(static_cast<unsigned>(t));
            unsigned long const sizes[] = {100, 70 * 1024, kMiB, 3 * kMiB + 5, 9 * kMiB};
            struct Held {
                unsigned char* p;
                unsigned long size;
            };
            std::vector<Held> held;
            auto const mark = static_cast<unsigned char>(t + 1);
            for (int i = 0; i < 300; ++i) {
                if (held.size() < 3 && random() % 2) {
                    unsigned long const size = sizes[random() % 5];
                    auto* const p = static_cast<unsigned char*>(host_malloc(size));
                    if (!p) {
                        ++faults[t];
                        continue;
                    }
                    p[0] = p[size / 2] = p[size - 1] = mark;
                    held.push_back({p, size});
                } else if (!held.empty()) {
                    Held const h = held.back();
                    held.pop_back();
                    if (h.p[0] != mark || h.p[h.size / 2] != mark || h.p[h.size - 1] != mark) {
                        ++faults[t];
                    }
                    host_free(h.p);
                }
                if (t == 0 && i % 50 == 0) host_trim();
            }
            for (Held const& h : held) host_free(h.p);
        });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], 0) << "thread " << t;
}

// The bytes in use count what was asked for, small buffers and large alike,
// and the most in use keeps the peak until it is reset.
TEST(HostMemory, CountsTheBytesInUseAndTheMostAtOnce) {
    unsigned long const start = host_in_use_bytes();
    void* const small = host_malloc(1000);
    void* const large = host_malloc(3 * kMiB + 5);
    host_reset_most_in_use();
    EXPECT_EQ(host_in_use_bytes(), start + 1000 + 3 * kMiB + 5);
    void* const more = host_malloc(2 * kMiB);
    host_free(more);
    host_free(large);
    EXPECT_EQ(host_in_use_bytes(), start + 1000);
    EXPECT_EQ(host_most_in_use_bytes(), start + 1000 + 5 * kMiB + 5);
    host_reset_most_in_use();
    EXPECT_EQ(host_most_in_use_bytes(), start + 1000);
    host_free(small);
    EXPECT_EQ(host_in_use_bytes(), start);
}

}  // namespace
