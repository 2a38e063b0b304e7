/*
 * Checks how a top image with alpha is laid over a bottom image, first through the weight table,
 * then through whole images and single pixels, which must agree. Each image holds a single pixel,
 * so the expected samples can be worked out by hand. The result starts out filled with 9s, which
 * shows the samples that compositing leaves alone.
 */
#include <gtest/gtest.h>

#include "imaging/ImageCompositing.h"
#include "imaging/ImageTestSupport.h"

namespace {

using namespace imaging_test;
using ZkImageUtils::CompositeWeights;

// The entries fit bottomWeight = bottom * (255 - top) / 255, truncated, and alpha = top +
// bottomWeight. For 1 over 1 the quotient is 254 / 255, so the weight is 0 and alpha stays 1.
TEST(CompositeWeights, TableEntries) {
    struct Entry {
        int top, bottom, weight, alpha;
    };
    for (Entry e :
         {Entry{0, 0, 0, 0}, Entry{0, 200, 200, 200}, Entry{255, 0, 0, 255}, Entry{255, 77, 0, 255},
          Entry{128, 255, 127, 255}, Entry{1, 1, 0, 1}, Entry{254, 255, 1, 255}}) {
        auto const w = CompositeWeights(static_cast<unsigned char>(e.top),
                                        static_cast<unsigned char>(e.bottom));
        EXPECT_EQ(w.bottomWeight, e.weight) << e.top << " " << e.bottom;
        EXPECT_EQ(w.alpha, e.alpha) << e.top << " " << e.bottom;
    }
}

// The vector must not hold more samples than the layout has channels, because std::copy writes
// them without a bounds check.
template <class T>
Image<T> OnePixel(PixelOrganization const& layout, std::vector<T> const& samples) {
    Image<T> image(layout, {0, 0, 1, 1});
    std::copy(samples.begin(), samples.end(), image.Data());
    return image;
}

struct ByteCase {
    std::vector<unsigned char> top, bottom, before, after;
};

class ByteComposite : public testing::TestWithParam<ByteCase> {};

TEST_P(ByteComposite, ImageAndPixelFormsAgree) {
    ByteCase const& c = GetParam();
    PixelOrganization const bottomLayout = c.bottom.size() == 4 ? Rgba() : Rgb();
    auto const top = OnePixel<unsigned char>(Rgba(), c.top);
    auto const bottom = OnePixel<unsigned char>(bottomLayout, c.bottom);
    auto result = OnePixel<unsigned char>(Rgba(), c.before);
    ZkImageUtils::CompositeFramebuffer(result.Bounds(), top, bottom, result);
    EXPECT_EQ(Samples(result), c.after);

    Pixel<unsigned char> pixel(Rgba()), topPixel(Rgba()), bottomPixel(bottomLayout);
    std::copy(c.before.begin(), c.before.end(), pixel.values);
    std::copy(c.top.begin(), c.top.end(), topPixel.values);
    std::copy(c.bottom.begin(), c.bottom.end(), bottomPixel.values);
    pixel.CompositeFramebuffer(topPixel, bottomPixel);
    EXPECT_EQ(std::vector<unsigned char>(pixel.values, pixel.values + 4), c.after);
}

// In the first case red is 200 * 128 / 255 = 100.4, truncated to 100. When both alphas are 0 the
// old colour stays and only alpha is set to 0.
INSTANTIATE_TEST_SUITE_P(
    Examples, ByteComposite,
    testing::Values(ByteCase{{200, 100, 50, 128}, {0, 0, 0, 255}, {9, 9, 9, 9}, {100, 50, 25, 255}},
                    ByteCase{{200, 100, 50, 0}, {1, 2, 3, 0}, {9, 9, 9, 9}, {9, 9, 9, 0}},
                    ByteCase{{200, 100, 50, 0}, {1, 2, 3, 4}, {9, 9, 9, 9}, {1, 2, 3, 4}},
                    ByteCase{{200, 100, 50, 255}, {1, 2, 3, 4}, {9, 9, 9, 9}, {200, 100, 50, 255}},
                    // A bottom without alpha leaves the result's alpha alone.
                    ByteCase{{255, 0, 0, 128}, {0, 0, 255}, {9, 9, 9, 9}, {128, 0, 127, 9}},
                    ByteCase{{255, 0, 0, 0}, {0, 0, 255}, {9, 9, 9, 9}, {0, 0, 255, 9}}));

// Full scale is 32768 here, so a top alpha of 16384 is one half: red becomes 32768 / 2 = 16384,
// and the opaque bottom brings alpha up to 32768.
TEST(ShortComposite, ComputesWeightsPerPixel) {
    using US = unsigned short;
    auto const top = OnePixel<US>(Rgba(), {32768, 0, 100, 16384});
    auto const bottom = OnePixel<US>(Rgba(), {0, 32768, 100, 32768});
    auto result = OnePixel<US>(Rgba(), {9, 9, 9, 9});
    ZkImageUtils::CompositeFramebuffer(result.Bounds(), top, bottom, result);
    EXPECT_EQ(Samples(result), (std::vector<US>{16384, 16384, 100, 32768}));

    auto const clear = OnePixel<US>(Rgba(), {5, 5, 5, 0});
    auto kept = OnePixel<US>(Rgba(), {9, 9, 9, 9});
    ZkImageUtils::CompositeFramebuffer(kept.Bounds(), clear, clear, kept);
    EXPECT_EQ(Samples(kept), (std::vector<US>{9, 9, 9, 0}));

    // Without alpha the bottom counts as opaque, so blue is 100 / 2 + 32768 / 2 = 16434.
    auto const flat = OnePixel<US>(Rgb(), {0, 0, 32768});
    auto over = OnePixel<US>(Rgba(), {9, 9, 9, 9});
    ZkImageUtils::CompositeFramebuffer(over.Bounds(), top, flat, over);
    EXPECT_EQ(Samples(over), (std::vector<US>{16384, 0, 16434, 9}));
}

}  // namespace
