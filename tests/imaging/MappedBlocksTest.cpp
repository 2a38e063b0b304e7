// One owner's large buffers, kept for its reuse when freed: what the next
// request gets, and how much memory stays mapped meanwhile.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "imaging/MappedBlocks.h"
#include "support/AddressSpaceMapped.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

using Block = MappedBlocks::Block;

// Whether every page of the range is mapped: mincore fails on a hole.
bool IsMapped(void const* start, std::size_t length) {
    std::size_t const page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> residency((length + page - 1) / page);
    return mincore(const_cast<void*>(start), length, residency.data()) == 0;
}

// Whether bytes [from, to) of the block all hold v.
bool Holds(Block const& block, std::size_t from, std::size_t to, unsigned char v) {
    auto const* bytes = static_cast<unsigned char const*>(block.start);
    return std::all_of(bytes + from, bytes + to, [v](unsigned char b) { return b == v; });
}

TEST(MappedBlocks, AMappingGivenBackServesTheNextRequestWithItsPages) {
    MappedBlocks blocks;
    Block const first = blocks.Map(8 * kMiB);
    ASSERT_NE(first.start, nullptr);
    EXPECT_EQ(first.length, 8 * kMiB);
    std::memset(first.start, 0x5a, first.length);
    blocks.Unmap(first);
    EXPECT_EQ(blocks.KeptBytes(), 8 * kMiB);

    Block const second = blocks.Map(8 * kMiB);
    EXPECT_EQ(second.start, first.start);
    // A fresh mapping would read 0.
    EXPECT_TRUE(Holds(second, 0, second.length, 0x5a));
    EXPECT_EQ(blocks.KeptBytes(), 0u);
    EXPECT_EQ(blocks.MappedBytes(), 8 * kMiB);
    blocks.Unmap(second);
}

// A kept mapping of one length asked for another.
struct FitCase {
    std::size_t kept, request;
    bool reused;
};

class MappedBlocksFit : public testing::TestWithParam<FitCase> {};

TEST_P(MappedBlocksFit, TheKeptMappingServesWhatItHoldsWithLessThanHalfToSpare) {
    FitCase const& c = GetParam();
    MappedBlocks blocks;
    Block const kept = blocks.Map(c.kept);
    std::memset(kept.start, 0x33, kept.length);
    blocks.Unmap(kept);

    Block const got = blocks.Map(c.request);
    ASSERT_NE(got.start, nullptr);
    EXPECT_EQ(got.length, c.request);
    if (c.reused) {
        EXPECT_EQ(got.start, kept.start);
        EXPECT_TRUE(Holds(got, 0, got.length, 0x33));
        if (kept.length > got.length) {
            EXPECT_FALSE(
                IsMapped(static_cast<char*>(kept.start) + got.length, kept.length - got.length));
        }
        EXPECT_EQ(blocks.MappedBytes(), got.length);
    } else {
        // A fresh mapping reads 0.
        EXPECT_TRUE(Holds(got, 0, got.length, 0));
        // Nothing more is mapped than the most in use at once.
        EXPECT_LE(blocks.MappedBytes(), std::max(c.kept, got.length));
    }
    blocks.Unmap(got);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, MappedBlocksFit,
    testing::Values(FitCase{8 * kMiB, 8 * kMiB, true}, FitCase{8 * kMiB, 5 * kMiB, true},
                    FitCase{8 * kMiB, 4 * kMiB + 4096, true}, FitCase{8 * kMiB, 4 * kMiB, false},
                    FitCase{8 * kMiB, 8 * kMiB + 4096, false}, FitCase{8 * kMiB, 16 * kMiB, false}),
    [](testing::TestParamInfo<FitCase> const& info) {
        return "Kept" + std::to_string(info.param.kept / 1024) + "KiBAsked" +
               std::to_string(info.param.request / 1024) + "KiB";
    });

TEST(MappedBlocks, TheShortestKeptMappingThatHoldsARequestServesIt) {
    MappedBlocks blocks;
    Block const longer = blocks.Map(12 * kMiB);
    Block const shorter = blocks.Map(6 * kMiB);
    Block const shortest = blocks.Map(3 * kMiB);
    blocks.Unmap(longer);
    blocks.Unmap(shorter);
    blocks.Unmap(shortest);
    std::vector<Block> const got{blocks.Map(5 * kMiB), blocks.Map(7 * kMiB), blocks.Map(2 * kMiB)};
    EXPECT_EQ(got[0].start, shorter.start);
    EXPECT_EQ(got[1].start, longer.start);
    EXPECT_EQ(got[2].start, shortest.start);
    for (Block const& b : got) blocks.Unmap(b);
}

TEST(MappedBlocks, RequestsAreRoundedUpToWholePages) {
    MappedBlocks blocks;
    std::size_t const page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (std::size_t const length :
         {std::size_t{0}, std::size_t{1}, page, page + 1, 3 * kMiB + 7}) {
        SCOPED_TRACE(length);
        Block const b = blocks.Map(length);
        ASSERT_NE(b.start, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.start) % page, 0u);
        EXPECT_EQ(b.length, (std::max<std::size_t>(length, 1) + page - 1) / page * page);
        // Every byte is there to be written.
        std::memset(b.start, 1, b.length);
        blocks.Unmap(b);
        blocks.Release();
    }
}

// With a granule, a request of half a granule or more is whole granules on a
// granule's boundary (the system can then give it huge pages), also where a
// longer kept mapping serves it; a smaller one stays whole pages.
TEST(MappedBlocks, RequestsOfHalfAGranuleOrMoreAreWholeGranulesOnItsBoundary) {
    std::size_t const granule = 2 * kMiB;
    std::size_t const page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    MappedBlocks blocks(granule);
    struct Case {
        std::size_t length, mapped;
    };
    for (Case const c : {Case{1, page}, Case{kMiB - 1, kMiB}, Case{kMiB, granule},
                         Case{granule + 1, 2 * granule}, Case{5 * kMiB + 7, 3 * granule}}) {
        SCOPED_TRACE(c.length);
        Block const b = blocks.Map(c.length);
        ASSERT_NE(b.start, nullptr);
        EXPECT_EQ(b.length, c.mapped);
        if (c.mapped % granule == 0) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.start) % granule, 0u);
        }
        std::memset(b.start, 1, b.length);
        blocks.Unmap(b);
        blocks.Release();
    }
    Block const longer = blocks.Map(7 * kMiB);
    blocks.Unmap(longer);
    Block const got = blocks.Map(5 * kMiB);
    EXPECT_EQ(got.start, longer.start);
    EXPECT_EQ(got.length, 6 * kMiB);
    // What the request leaves went back to the system.
    EXPECT_FALSE(IsMapped(static_cast<std::byte*>(longer.start) + 6 * kMiB, granule));
    blocks.Unmap(got);
}

TEST(MappedBlocks, ARequestThereIsNoMemoryForGetsNothingAndCountsNothing) {
    MappedBlocks blocks;
    for (std::size_t const length : {SIZE_MAX, SIZE_MAX - 4096, std::size_t{1} << 62}) {
        SCOPED_TRACE(length);
        Block const b = blocks.Map(length);
        EXPECT_EQ(b.start, nullptr);
        EXPECT_EQ(b.length, 0u);
        EXPECT_EQ(blocks.MappedBytes(), 0u);
    }
    blocks.Unmap(Block{});
    EXPECT_EQ(blocks.MappedBytes(), 0u);
}

// Kept mappings that would take the owner above the most it had in use at
// once go: the longest while none covers the excess, then the shortest that
// covers it. The others stay and serve requests of their size.
TEST(MappedBlocks, OverThePeakTheShortestKeptMappingThatCoversTheExcessGoesWhole) {
    MappedBlocks blocks;
    std::vector<Block> const held{blocks.Map(12 * kMiB), blocks.Map(4 * kMiB), blocks.Map(6 * kMiB),
                                  blocks.Map(1 * kMiB)};
    for (int i = 0; i < 3; ++i) blocks.Unmap(held[i]);
    ASSERT_EQ(blocks.KeptBytes(), 22 * kMiB);

    // 16 MiB, which no kept mapping holds: with the 1 in use the peak of 23
    // leaves 6 kept. The 12 goes, then the 4, which covers what is left.
    // What went serves the new mapping where the system places it there, so
    // the kept mapping is told by what it serves, not by the pages mapped.
    Block const sixteen = blocks.Map(16 * kMiB);
    EXPECT_EQ(blocks.KeptBytes(), 6 * kMiB);
    EXPECT_EQ(blocks.MappedBytes(), 23 * kMiB);
    Block const six = blocks.Map(6 * kMiB);
    EXPECT_EQ(six.start, held[2].start);
    EXPECT_EQ(blocks.KeptBytes(), 0u);
    EXPECT_EQ(blocks.MappedBytes(), 23 * kMiB);
    blocks.Unmap(six);
    blocks.Unmap(sixteen);
    blocks.Unmap(held[3]);
}

// Room made for memory the owner is about to take elsewhere: kept mappings go
// where they and it would pass the peak, the others stay, and the foreseen
// memory does not raise the peak that bounds them later.
TEST(MappedBlocks, RoomForMemoryTakenElsewhereComesFromTheKeptMappings) {
    MappedBlocks blocks;
    Block const large = blocks.Map(12 * kMiB);
    Block const small = blocks.Map(4 * kMiB);
    blocks.Unmap(large);
    blocks.Unmap(small);
    // The peak: 16 MiB, all of it kept now.
    ASSERT_EQ(blocks.KeptBytes(), 16 * kMiB);

    blocks.MakeRoom(0);
    EXPECT_EQ(blocks.KeptBytes(), 16 * kMiB);
    // 10 MiB elsewhere: the 12 MiB mapping goes, which covers it.
    blocks.MakeRoom(10 * kMiB);
    EXPECT_EQ(blocks.KeptBytes(), 4 * kMiB);
    EXPECT_FALSE(IsMapped(large.start, large.length));
    EXPECT_TRUE(IsMapped(small.start, small.length));
    // Beyond the peak: everything goes.
    blocks.MakeRoom(100 * kMiB);
    EXPECT_EQ(blocks.KeptBytes(), 0u);

    // Those 100 MiB were only foreseen: 20 MiB in use is a new peak, beside
    // which nothing kept stays.
    blocks.Unmap(blocks.Map(8 * kMiB));
    ASSERT_EQ(blocks.KeptBytes(), 8 * kMiB);
    Block const twenty = blocks.Map(20 * kMiB);
    EXPECT_EQ(blocks.KeptBytes(), 0u);
    EXPECT_EQ(blocks.MappedBytes(), 20 * kMiB);
    blocks.Unmap(twenty);
}

TEST(MappedBlocks, ReleaseUnmapsWhatIsKeptAndCountsThePeakAfresh) {
    MappedBlocks blocks;
    Block const big = blocks.Map(32 * kMiB);
    Block const held = blocks.Map(1 * kMiB);
    blocks.Unmap(big);
    blocks.Release();
    EXPECT_EQ(blocks.KeptBytes(), 0u);
    EXPECT_EQ(blocks.MappedBytes(), 1 * kMiB);
    EXPECT_FALSE(IsMapped(big.start, big.length));
    EXPECT_TRUE(IsMapped(held.start, held.length));

    // From here the most in use is 1 + 16 MiB, not the 33 of before.
    Block const eight = blocks.Map(8 * kMiB);
    blocks.Unmap(eight);
    Block const sixteen = blocks.Map(16 * kMiB);
    EXPECT_EQ(blocks.MappedBytes(), 17 * kMiB);
    EXPECT_EQ(blocks.KeptBytes(), 0u);
    blocks.Unmap(sixteen);
    blocks.Unmap(held);
}

// From a count (a render measuring its room), what is mapped stays within
// what was mapped then and what the mappings in use grew by, whatever an
// earlier peak was: a kept mapping no request fits goes before a new one.
TEST(MappedBlocks, FromACountWhatIsMappedGrowsNoMoreThanWhatIsInUse) {
    MappedBlocks blocks;
    blocks.Unmap(blocks.Map(32 * kMiB));
    blocks.MakeRoom(100 * kMiB);
    ASSERT_EQ(blocks.KeptBytes(), 0u);
    // The peak of 32 MiB stands; from here nothing is mapped.
    blocks.CountFromHere();
    std::vector<Block> const eights{blocks.Map(8 * kMiB), blocks.Map(8 * kMiB),
                                    blocks.Map(8 * kMiB)};
    for (Block const& b : eights) blocks.Unmap(b);
    ASSERT_EQ(blocks.KeptBytes(), 24 * kMiB);
    // 20 MiB fits none kept: within the 24 grown since the count, they go.
    Block const twenty = blocks.Map(20 * kMiB);
    EXPECT_LE(blocks.MappedBytes(), 24 * kMiB);
    EXPECT_EQ(blocks.KeptBytes(), 0u);
    blocks.Unmap(twenty);
}

// An owner that has ended keeps nothing: what it held in use goes as it comes
// back, and a later request is a mapping of its own that goes the same way.
TEST(MappedBlocks, AClosedOwnerKeepsNothing) {
    MappedBlocks blocks;
    std::size_t const byAll = MappedBlocks::MappedByAll();
    Block const inUse = blocks.Map(8 * kMiB);
    blocks.Unmap(blocks.Map(4 * kMiB));
    ASSERT_EQ(blocks.KeptBytes(), 4 * kMiB);
    blocks.Close();
    EXPECT_EQ(blocks.KeptBytes(), 0u);
    blocks.Unmap(inUse);
    EXPECT_FALSE(IsMapped(inUse.start, inUse.length));
    Block const later = blocks.Map(2 * kMiB);
    ASSERT_NE(later.start, nullptr);
    blocks.Unmap(later);
    EXPECT_EQ(blocks.KeptBytes(), 0u);
    EXPECT_EQ(blocks.MappedBytes(), 0u);
    EXPECT_EQ(MappedBlocks::MappedByAll(), byAll);
}

// A render's pattern, at random: requests of many sizes, several held at
// once, given back in any order. Whatever is kept never takes the mapped
// total above the most the owner held at once, and no mapping is handed
// out twice.
TEST(MappedBlocks, KeptMappingsNeverRaiseThePeakOfARandomRun) {
    MappedBlocks blocks;
    std::mt19937 random(42);
    std::uniform_int_distribution<std::size_t> lengths(1, 12 * kMiB);
    struct Held {
        Block block;
        unsigned char mark;
    };
    std::vector<Held> held;
    std::size_t heldBytes = 0, mostHeld = 0;
    unsigned char mark = 0;
    for (int step = 0; step < 400; ++step) {
        if (held.size() < 6 && (held.empty() || random() % 2)) {
            std::size_t const length = lengths(random);
            Block const b = blocks.Map(length);
            ASSERT_NE(b.start, nullptr);
            ASSERT_EQ(b.length, MappedBlocks::PageRounded(length));
            ++mark;
            static_cast<unsigned char*>(b.start)[0] = mark;
            static_cast<unsigned char*>(b.start)[b.length - 1] = mark;
            held.push_back({b, mark});
            heldBytes += b.length;
        } else {
            std::size_t const i = random() % held.size();
            Held const h = held[i];
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
            ASSERT_EQ(static_cast<unsigned char*>(h.block.start)[0], h.mark);
            ASSERT_EQ(static_cast<unsigned char*>(h.block.start)[h.block.length - 1], h.mark);
            blocks.Unmap(h.block);
            heldBytes -= h.block.length;
        }
        mostHeld = std::max(mostHeld, heldBytes);
        ASSERT_EQ(blocks.MappedBytes(), heldBytes + blocks.KeptBytes());
        ASSERT_LE(blocks.MappedBytes(), mostHeld);
    }
    for (Held const& h : held) blocks.Unmap(h.block);
}

// In a process whose address space is short (ulimit -v): a request that no
// kept mapping fits takes their room before it fails.
[[noreturn]] void MapWithinAShortAddressSpace() {
    MappedBlocks blocks(2 * kMiB);
    blocks.Unmap(blocks.Map(96 * kMiB));
    if (blocks.KeptBytes() != 96 * kMiB) std::exit(2);
    rlimit const cap{.rlim_cur = test_support::AddressSpaceMapped() + 64 * kMiB,
                     .rlim_max = RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &cap) != 0) std::exit(3);
    Block const taken = blocks.Map(128 * kMiB);
    if (!taken.start || blocks.KeptBytes() != 0) std::exit(4);
    std::memset(taken.start, 1, taken.length);
    std::fprintf(stderr, "mapped\n");
    std::exit(0);
}

TEST(MappedBlocks, AShortAddressSpaceTakesTheKeptMappingsBeforeARequestFails) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map their own shadows beside every mapping";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(MapWithinAShortAddressSpace(), testing::ExitedWithCode(0), "mapped");
}

}  // namespace
