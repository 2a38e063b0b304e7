#include <gtest/gtest.h>

#include <QDir>
#include <vector>

#include "imaging/GaussianBlur.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/PlaneStore.h"
#include "imaging/StoredBlur.h"
#include "imaging/UnsharpMaskInBands.h"
#include "platform/ScratchFile.h"

// An image held in a store of planes, in memory or in a scratch file, is
// blurred and sharpened a band of rows or a strip of columns at a time:
// every sample comes out as the image held whole gives it, to the last bit,
// in bands and strips of any size and on any threads.
namespace {

using namespace imaging_test;

struct StoreCase {
    char const* label;
    double sigma;
    int inMemory;
    StoreBands bands;
    int threads;
    // The width of the strips the store lays its planes in on the disc:
    // the passes' strips may cross them.
    int stripColumns;
};

void PrintTo(StoreCase const& c, std::ostream* os) {
    *os << c.label;
}

class Stored : public testing::TestWithParam<StoreCase> {};

TEST_P(Stored, BlursAPlaneAsTheWholeImageDoes) {
    StoreCase const& c = GetParam();
    if (c.sigma >= 0.01 && c.sigma < kRecursiveBlurFrom) {
        GTEST_SKIP() << "a plane is blurred by the recursive filter alone";
    }
    IntRect const bounds(3, 5, 3 + 67, 5 + 45);
    Image<float> whole = PatternImage<float>(PixelOrganization::SingleChannel(), bounds);
    platform::ScratchFile file(QDir::tempPath());
    PlaneStore store(bounds, {c.inMemory > 0}, &file, c.stripColumns);
    store.Write(0, bounds, whole, 0);
    NeverAbort never;
    GaussianBlur(whole, c.sigma, never, true, nullptr, 0.0, 1.0, c.threads);
    LockedRecordingSink sink;
    BlurStoredPlane(store, 0, bounds, c.sigma, never, &sink, 0.0, 1.0, c.threads, c.bands);
    Image<float> stored(PixelOrganization::SingleChannel(), bounds);
    store.Read(0, bounds, stored, 0);
    EXPECT_EQ(Samples(stored), Samples(whole));
    ASSERT_FALSE(sink.reports.empty());
    EXPECT_DOUBLE_EQ(sink.reports.back(), 1.0);
}

TEST_P(Stored, SharpensATallImageAsItsBandsInMemoryDo) {
    StoreCase const& c = GetParam();
    double const sigma = c.sigma * 2.0;
    if (sigma < 0.01) GTEST_SKIP() << "nothing to sharpen";
    for (bool brightnessOnly : {false, true}) {
        // Tall enough that sharpening works it in bands.
        IntRect const bounds(2, 1, 2 + 19, 1 + 3200);
        Image<float> banded = PatternImage<float>(Rgb(), bounds);
        std::vector<bool> inMemory(6, false);
        for (int p = 0; p < c.inMemory; ++p) inMemory[static_cast<std::size_t>(5 - p)] = true;
        platform::ScratchFile file(QDir::tempPath());
        PlaneStore store(bounds, inMemory, &file, c.stripColumns);
        store.WritePixels(0, bounds, banded);
        NeverAbort never;
        ASSERT_TRUE(ZkImageUtils::UnsharpBands::For(sigma).Cut(bounds.Height()));
        ZkImageUtils::UnsharpMaskInBands(banded, sigma, 0.8, 0.01, brightnessOnly, never, nullptr,
                                         0.0, 1.0, c.threads);
        ZkImageUtils::UnsharpMaskStored(store, Rgb(), 3, sigma, 0.8, 0.01, brightnessOnly, never,
                                        nullptr, 0.0, 1.0, c.threads, c.bands);
        Image<float> stored(Rgb(), bounds);
        store.ReadPixels(0, bounds, stored);
        EXPECT_EQ(Samples(stored), Samples(banded)) << brightnessOnly;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Stored,
    testing::Values(
        StoreCase{"in a file, bands of one row", 1.5, 0, {1, 1}, 1, 1},
        StoreCase{"in a file, odd bands on three threads", 3.0, 0, {3, 5}, 3, 5},
        StoreCase{"in a file, strips across the file's", 3.0, 0, {4, 12}, 3, 7},
        StoreCase{"in memory, wide bands", 7.0, 6, {64, 256}, 2, 256},
        StoreCase{"half in memory, a strip a lane group", 0.8, 3, {7, 32}, 4, 32},
        StoreCase{"nothing to blur", 0.005, 0, {4, 8}, 2, 8},
        StoreCase{"the direct kernel, odd bands on three threads", 0.2, 2, {5, 16}, 3, 16},
        StoreCase{"the direct kernel in a file, bands of one row", 0.24, 0, {1, 8}, 1, 8}),
    [](testing::TestParamInfo<StoreCase> const& info) {
        return "Case" + std::to_string(info.index);
    });

}  // namespace
