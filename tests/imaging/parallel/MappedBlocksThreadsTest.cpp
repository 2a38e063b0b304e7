// A render's large buffers are given back and handed out on many threads at
// once, as its tasks free their working images, and it may end while they do.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "imaging/MappedBlocks.h"

namespace {

// Eight threads map, mark, check and unmap blocks of one shared MappedBlocks, while one of them
// releases it now and then and another closes it midway. The marks are written when a block is
// mapped and read back before the loop unmaps it, so memory handed to two threads at once can show
// as a wrong mark. Each thread counts faults in its own slot, read only after the joins.
constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(MappedBlocks, ManyThreadsMapAndUnmapAtOnceAndNothingIsHandedOutTwice) {
    constexpr int kThreads = 8;
    MappedBlocks blocks;
    std::vector<std::thread> threads;
    std::vector<int> faults(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &blocks, &faults] {
            std::mt19937 random(static_cast<unsigned>(t));
            std::uniform_int_distribution<std::size_t> lengths(1, 6 * kMiB);
            // From 1 to 8, never 0, so zeroed memory cannot pass for a block this thread marked.
            auto const mark = static_cast<unsigned char>(t + 1);
            std::vector<MappedBlocks::Block> held;
            for (int i = 0; i < 200; ++i) {
                if (held.size() < 3 && random() % 2) {
                    std::size_t const length = lengths(random);
                    MappedBlocks::Block const b = blocks.Map(length);
                    if (!b.start || b.length < length) {
                        ++faults[t];
                        continue;
                    }
                    auto* const bytes = static_cast<unsigned char*>(b.start);
                    // The block may be longer than asked, so the marks go by b.length; in a block
                    // of one byte all three fall on byte 0.
                    bytes[0] = bytes[b.length / 2] = bytes[b.length - 1] = mark;
                    held.push_back(b);
                } else if (!held.empty()) {
                    MappedBlocks::Block const b = held.back();
                    held.pop_back();
                    auto const* bytes = static_cast<unsigned char const*>(b.start);
                    if (bytes[0] != mark || bytes[b.length / 2] != mark ||
                        bytes[b.length - 1] != mark) {
                        ++faults[t];
                    }
                    blocks.Unmap(b);
                }
                if (t == 0 && i % 40 == 0) blocks.Release();
                // Iterations 151 to 199 of this thread still follow, so Map must go on giving
                // usable blocks after Close.
                if (t == 1 && i == 150) blocks.Close();
            }
            for (MappedBlocks::Block const& b : held) blocks.Unmap(b);
        });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], 0) << "thread " << t;
    // Closed: nothing kept, every mapping gone.
    EXPECT_EQ(blocks.KeptBytes(), 0u);
    EXPECT_EQ(blocks.MappedBytes(), 0u);
}

}  // namespace
