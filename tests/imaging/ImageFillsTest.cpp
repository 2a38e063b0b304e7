/*
 * Checks operations that paint or scale samples in place. The checkerboard goes only where alpha
 * is exactly 0, the fills set either alpha or colour without disturbing the other, and brightening
 * leaves alpha alone. Some tests apply several calls to the same image, so later expectations
 * build on earlier results.
 */
#include <gtest/gtest.h>

#include "imaging/ImageFills.h"
#include "imaging/ImageTestSupport.h"

namespace {

using namespace imaging_test;

// The cell is (x / 3, y / 5), rounded down. Both indices even gives a, both odd gives b, and a
// mixed pair gives c. Column -1 lies in cell -1 and so gets c; division truncating toward zero
// would put it in cell 0 and give a.
TEST(Checkerboard, CellsThreeWideFiveHighFromTheAbsoluteOrigin) {
    auto image = ConstantImage<unsigned char>(Rgba(), {-1, 0, 4, 6}, 0);
    image.At(1, 1)[3] = 1;
    ZkImageUtils::CheckerboardInTransparentAreas(image);
    using Px = std::vector<unsigned char>;
    Px const a{255, 0, 255, 0}, b{0, 255, 0, 0}, c{0, 0, 0, 0};
    EXPECT_EQ(PixelAt(image, 0, 0), a);
    EXPECT_EQ(PixelAt(image, 2, 4), a);
    EXPECT_EQ(PixelAt(image, 3, 0), c);
    EXPECT_EQ(PixelAt(image, 0, 5), c);
    EXPECT_EQ(PixelAt(image, 3, 5), b);
    EXPECT_EQ(PixelAt(image, -1, 0), c);
    EXPECT_EQ(PixelAt(image, 1, 1), (Px{0, 0, 0, 1}));  // not fully transparent
}

TEST(Checkerboard, OtherLayouts) {
    auto floats = ConstantImage<float>(Rgba(), {0, 0, 1, 2}, 0.0f);
    // Even the smallest byte step of alpha, 1 / 255, counts as not transparent.
    floats.At(0, 1)[3] = 1.0f / 255;
    ZkImageUtils::CheckerboardInTransparentAreas(floats);
    EXPECT_EQ(PixelAt(floats, 0, 0), (std::vector<float>{1, 0, 1, 0}));
    EXPECT_EQ(PixelAt(floats, 0, 1), (std::vector<float>{0, 0, 0, 1.0f / 255}));

    auto gray =
        ConstantImage<unsigned short>(PixelOrganization(kColorSpaceGray, 1, true), {3, 0, 4, 1}, 0);
    ZkImageUtils::CheckerboardInTransparentAreas(gray);
    EXPECT_EQ(PixelAt(gray, 3, 0), (std::vector<unsigned short>{0, 0}));  // pattern C
    // A layout without alpha has no transparent areas, so all 2 * 2 * 3 = 12 samples stay 0.
    auto opaque = ConstantImage<unsigned char>(Rgb(), {0, 0, 2, 2}, 0);
    ZkImageUtils::CheckerboardInTransparentAreas(opaque);
    EXPECT_EQ(Samples(opaque), std::vector<unsigned char>(12, 0));
}

TEST(Fills, OpacityAndColoursOfARect) {
    auto image = ConstantImage<unsigned short>(Rgba(), {0, 0, 3, 1}, 7);
    ZkImageUtils::FillOpacity<unsigned short>(image, 32768, IntRect{1, 0, 3, 1});
    EXPECT_EQ(Samples(image),
              (std::vector<unsigned short>{7, 7, 7, 7, 7, 7, 7, 32768, 7, 7, 7, 32768}));
    Pixel<unsigned short> colour(Rgba());
    colour.values[0] = 1, colour.values[1] = 2, colour.values[2] = 3, colour.values[3] = 4;
    // The colour's own alpha of 4 is ignored: the pixels keep the 7 and 32768 left by the opacity
    // fill.
    ZkImageUtils::FillColors(image, colour);
    EXPECT_EQ(PixelAt(image, 0, 0), (std::vector<unsigned short>{1, 2, 3, 7}));
    EXPECT_EQ(PixelAt(image, 2, 0), (std::vector<unsigned short>{1, 2, 3, 32768}));
}

// Each call works on the previous output: 101 * 1.5 = 151.5 gives 151, then 151 * 0.5 = 75.5 gives
// 75. A negative factor ends at 0 instead of wrapping round.
TEST(Brighten, TruncatesAndCapsAt255) {
    Image<unsigned char> image(Rgba(), {0, 0, 1, 1});
    unsigned char const samples[] = {200, 100, 101, 50};
    std::copy(samples, samples + 4, image.Data());
    ZkImageUtils::Brighten(image, 1.5);
    EXPECT_EQ(PixelAt(image, 0, 0), (std::vector<unsigned char>{255, 150, 151, 50}));
    ZkImageUtils::Brighten(image, 0.5);
    EXPECT_EQ(PixelAt(image, 0, 0), (std::vector<unsigned char>{127, 75, 75, 50}));
    ZkImageUtils::Brighten(image, -1.0);
    EXPECT_EQ(PixelAt(image, 0, 0), (std::vector<unsigned char>{0, 0, 0, 50}));
}

}  // namespace
