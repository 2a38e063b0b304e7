#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "imaging/HostMemory.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/UnsharpMask.h"
#include "imaging/UnsharpMaskInBands.h"

// A tall image is sharpened band by band, holding one band of its rows and the
// rows the next band reads above it: every pixel of these pictures comes out
// as the unsharp mask of the whole image gives it (on a photo's pixels a float
// may differ in a last bit or two), and its progress moves band by band.
namespace {

using namespace imaging_test;
using ZkImageUtils::UnsharpBands;
using ZkImageUtils::UnsharpMask;
using ZkImageUtils::UnsharpMaskInBands;

struct BandsCase {
    char const* label;
    double sigma;
    bool brightnessOnly;
    int height;
    int threads;
};

void PrintTo(BandsCase const& c, std::ostream* os) {
    *os << c.label;
}

class InBands : public testing::TestWithParam<BandsCase> {};

TEST_P(InBands, SharpensEveryPixelAsTheWholeImageDoes) {
    BandsCase const& c = GetParam();
    IntRect const bounds(3, 5, 43, 5 + c.height);
    auto const source = PatternImage<float>(Rgb(), bounds);
    auto whole = source.Copy();
    NeverAbort never;
    UnsharpMask(source, whole, bounds, c.sigma, 0.8, 0.01, c.brightnessOnly, never, nullptr, 0, 1);

    auto banded = source.Copy();
    LockedRecordingSink sink;
    std::size_t const before = host_in_use_bytes();
    host_reset_most_in_use();
    UnsharpMaskInBands(banded, c.sigma, 0.8, 0.01, c.brightnessOnly, never, &sink, 0.25, 0.75,
                       c.threads);
    std::size_t const held = host_most_in_use_bytes() - before;

    EXPECT_EQ(Samples(banded), Samples(whole));
    UnsharpBands const bands = UnsharpBands::For(c.sigma);
    auto const rows = [&](int count, int width) {
        return static_cast<std::size_t>(count) * width * 3 * sizeof(float);
    };
    if (bands.Cut(c.height)) {
        // A band with its reach, the rows above the next band as they were,
        // and the direct kernel's scratch of the band, two pixels wider on
        // every side: less than two bands with their reach.
        int const band = (c.height + bands.rows - 1) / bands.rows;
        int const bandRows = (c.height + band - 1) / band + 2 * bands.reach;
        std::size_t const kernel = c.sigma < 0.5 ? rows(bandRows + 4, bounds.Width() + 4) : 0;
        EXPECT_LE(held, rows(bandRows + bands.reach, bounds.Width()) + kernel);
        EXPECT_LE(held, rows(bands.RowsHeld(), bounds.Width()) + kernel);
        EXPECT_LT(bands.RowsHeld(), c.height);
    }
    std::lock_guard lock(sink.mutex);
    ASSERT_FALSE(sink.reports.empty());
    if (c.threads == 1) {
        EXPECT_TRUE(std::is_sorted(sink.reports.begin(), sink.reports.end()));
    }
    EXPECT_GE(*std::min_element(sink.reports.begin(), sink.reports.end()), 0.25);
    EXPECT_DOUBLE_EQ(*std::max_element(sink.reports.begin(), sink.reports.end()), 0.75);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InBands,
    testing::Values(BandsCase{"RecursiveTallInBands", 2.0, false, 4500, 1},
                    BandsCase{"RecursiveBrightnessOnThreads", 2.0, true, 4500, 4},
                    BandsCase{"DirectKernelInBands", 0.4, false, 4200, 3},
                    BandsCase{"BandsThatDoNotDivideTheRows", 1.3, true, 3301, 2},
                    BandsCase{"ShortImageWhole", 2.0, true, 200, 4}),
    [](testing::TestParamInfo<BandsCase> const& info) { return info.param.label; });

TEST(UnsharpBands, AreTallAgainstTheirReachAndCutOnlyWhereTwoHoldLessThanTheImage) {
    for (double sigma : {0.4, 2.0, 30.0}) {
        UnsharpBands const bands = UnsharpBands::For(sigma);
        EXPECT_GE(bands.rows, 4 * bands.reach) << sigma;
        int const twoBands = 2 * (bands.rows + 2 * bands.reach);
        EXPECT_FALSE(bands.Cut(twoBands)) << sigma;
        EXPECT_TRUE(bands.Cut(twoBands + 1)) << sigma;
        EXPECT_LT(bands.RowsHeld(), twoBands) << sigma;
    }
}

TEST(UnsharpMaskInBands, CancelLeavesAsException) {
    auto image = PatternImage<float>(Rgb(), {0, 0, 8, 4000});
    CountingTester tester(5);
    EXPECT_THROW(UnsharpMaskInBands(image, 2.0, 1.0, 0.0, false, tester, nullptr, 0, 1, 1),
                 RenderAbortException);
}

}  // namespace
