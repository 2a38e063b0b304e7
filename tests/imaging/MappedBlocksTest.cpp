// Large buffers kept for reuse when freed: what the next request gets, and
// how much memory stays mapped meanwhile.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "imaging/MappedBlocks.h"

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
    MappedBlocks blocks(64 * kMiB);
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

// How a kept mapping of one length serves a request of another.
enum class Served { kWhole, kFresh };

struct FitCase {
    std::size_t kept, request;
    Served served;
};

class MappedBlocksFit : public testing::TestWithParam<FitCase> {};

TEST_P(MappedBlocksFit, AKeptMappingServesRequestsOfMoreThanHalfItsLength) {
    FitCase const& c = GetParam();
    MappedBlocks blocks(256 * kMiB);
    Block const kept = blocks.Map(c.kept);
    std::memset(kept.start, 0x33, kept.length);
    blocks.Unmap(kept);

    Block const got = blocks.Map(c.request);
    ASSERT_NE(got.start, nullptr);
    switch (c.served) {
        case Served::kWhole:
            EXPECT_EQ(got.start, kept.start);
            EXPECT_EQ(got.length, kept.length);
            EXPECT_TRUE(Holds(got, 0, got.length, 0x33));
            break;
        case Served::kFresh:
            EXPECT_EQ(got.length, c.request);
            EXPECT_TRUE(Holds(got, 0, got.length, 0));
            break;
    }
    // Nothing more is mapped than the most in use at once.
    EXPECT_LE(blocks.MappedBytes(), std::max(c.kept, got.length));
    blocks.Unmap(got);
}

INSTANTIATE_TEST_SUITE_P(Lengths, MappedBlocksFit,
                         testing::Values(FitCase{8 * kMiB, 8 * kMiB, Served::kWhole},
                                         FitCase{8 * kMiB, 5 * kMiB, Served::kWhole},
                                         FitCase{8 * kMiB, 4 * kMiB + 4096, Served::kWhole},
                                         FitCase{8 * kMiB, 4 * kMiB, Served::kFresh},
                                         FitCase{8 * kMiB, 8 * kMiB + 4096, Served::kFresh},
                                         FitCase{8 * kMiB, 16 * kMiB, Served::kFresh}),
                         [](testing::TestParamInfo<FitCase> const& info) {
                             return "Kept" + std::to_string(info.param.kept / 1024) + "KiBAsked" +
                                    std::to_string(info.param.request / 1024) + "KiB";
                         });

TEST(MappedBlocks, RequestsAreRoundedUpToWholePages) {
    MappedBlocks blocks(64 * kMiB);
    std::size_t const page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (std::size_t const length :
         {std::size_t{0}, std::size_t{1}, page, page + 1, 3 * kMiB + 7}) {
        SCOPED_TRACE(length);
        Block const b = blocks.Map(length);
        ASSERT_NE(b.start, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.start) % page, 0u);
        EXPECT_GE(b.length, std::max<std::size_t>(length, 1));
        EXPECT_EQ(b.length % page, 0u);
        EXPECT_LT(b.length - length, page + 1);
        // Every byte is there to be written.
        std::memset(b.start, 1, b.length);
        blocks.Unmap(b);
        blocks.Release();
    }
}

TEST(MappedBlocks, ARequestThereIsNoMemoryForGetsNothingAndCountsNothing) {
    MappedBlocks blocks(64 * kMiB);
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

TEST(MappedBlocks, OverTheBoundOnlyTheExcessOfTheOldestKeptMappingGoes) {
    MappedBlocks blocks(256 * kMiB);
    Block const older = blocks.Map(8 * kMiB);
    Block const newer = blocks.Map(8 * kMiB);
    std::memset(older.start, 0x11, older.length);
    blocks.Unmap(older);
    blocks.Unmap(newer);
    ASSERT_EQ(blocks.KeptBytes(), 16 * kMiB);

    // Fits neither kept mapping: 2 MiB more in use leave room for 14 kept.
    Block const small = blocks.Map(2 * kMiB);
    EXPECT_EQ(blocks.KeptBytes(), 14 * kMiB);
    EXPECT_EQ(blocks.MappedBytes(), 16 * kMiB);
    EXPECT_TRUE(IsMapped(older.start, 6 * kMiB));
    EXPECT_FALSE(IsMapped(static_cast<char*>(older.start) + 6 * kMiB, 2 * kMiB));

    // What is left of it still serves a request with its pages.
    Block const rest = blocks.Map(6 * kMiB);
    EXPECT_EQ(rest.start, older.start);
    EXPECT_EQ(rest.length, 6 * kMiB);
    EXPECT_TRUE(Holds(rest, 0, rest.length, 0x11));
    blocks.Unmap(rest);
    blocks.Unmap(small);
}

TEST(MappedBlocks, KeepsNoMoreThanItsBound) {
    MappedBlocks blocks(5 * kMiB);
    std::vector<Block> held;
    for (int i = 0; i < 4; ++i) held.push_back(blocks.Map(2 * kMiB));
    for (Block const& b : held) blocks.Unmap(b);
    EXPECT_EQ(blocks.KeptBytes(), 5 * kMiB);
    EXPECT_EQ(blocks.MappedBytes(), 5 * kMiB);
    // The oldest went first.
    EXPECT_FALSE(IsMapped(held[0].start, held[0].length));
    EXPECT_TRUE(IsMapped(held[3].start, held[3].length));
}

TEST(MappedBlocks, ReleaseUnmapsWhatIsKeptAndCountsThePeakAfresh) {
    MappedBlocks blocks(256 * kMiB);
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

// A render's pattern, at random: requests of many sizes, several held at
// once, given back in any order. Whatever is kept never takes the mapped
// total above the most the caller held at once, and no mapping is handed
// out twice.
TEST(MappedBlocks, KeptMappingsNeverRaiseThePeakOfARandomRun) {
    std::size_t const bound = 40 * kMiB;
    MappedBlocks blocks(bound);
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
            ASSERT_GE(b.length, length);
            ASSERT_LT(b.length, 2 * MappedBlocks::PageRounded(length));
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
        ASSERT_LE(blocks.KeptBytes(), bound);
    }
    for (Held const& h : held) blocks.Unmap(h.block);
}

}  // namespace
