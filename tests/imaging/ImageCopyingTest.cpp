/*
 * Checks operations that copy, shift or combine samples between images whose bounds may differ.
 * Coordinates are absolute, so a pixel keeps its position from source to result, and pixels
 * outside the common bounds keep their old values. The expected numbers also pin down where each
 * operation rounds, where it truncates and whether it touches alpha.
 */
#include <gtest/gtest.h>

#include <memory>

#include "imaging/ImageArithmetic.h"
#include "imaging/ImageCopying.h"
#include "imaging/ImageTestSupport.h"

namespace {

using namespace imaging_test;

TEST(CopyRegion, WritesOnlyTheIntersection) {
    auto const source = PatternImage<unsigned char>(Rgb(), {0, 0, 6, 6});
    auto result = ConstantImage<unsigned char>(Rgb(), {4, 4, 10, 10}, 9);
    // The rect is larger than both images; what gets written is {4, 4, 6, 6}, where source and
    // result meet.
    ZkImageUtils::CopyRegion(source, result, IntRect{-5, -5, 20, 20});
    EXPECT_EQ(PixelAt(result, 5, 5), PixelAt(source, 5, 5));
    EXPECT_EQ(PixelAt(result, 6, 6), (std::vector<unsigned char>{9, 9, 9}));
    auto untouched = ConstantImage<unsigned char>(Rgb(), {4, 4, 10, 10}, 9);
    // This rect ends where the result begins, so the intersection is empty and no sample may
    // change.
    ZkImageUtils::CopyRegion(source, untouched, IntRect{0, 0, 4, 4});
    EXPECT_EQ(Samples(untouched), Samples(ConstantImage<unsigned char>(Rgb(), {4, 4, 10, 10}, 9)));
}

TEST(CopyChannels, ArbitraryChannelOpacityAndMaskIntoAlpha) {
    auto const source = PatternImage<unsigned short>(Rgba(), {0, 0, 3, 3});
    auto result = ConstantImage<unsigned short>(Rgba(), {1, 1, 5, 5}, 0);
    ZkImageUtils::CopyArbitraryChannel(source, 2, result, 0);
    EXPECT_EQ(result.At(2, 2)[0], source.At(2, 2)[2]);
    EXPECT_EQ(result.At(2, 2)[1], 0);
    ZkImageUtils::CopyOpacityChannel(source, result);
    EXPECT_EQ(result.At(1, 2)[3], source.At(1, 2)[3]);

    // The mask meets the result only in {3, 3, 5, 5}, so (4, 4) takes 4 * 1000 while (2, 2) keeps
    // the alpha copied from the source before.
    SingleChannelImage<unsigned short> mask(IntRect{3, 3, 6, 6});
    Fill(mask, [](int x, int, int) { return x * 1000; });
    ZkImageUtils::CopyImage1ToOpacity(mask, result);
    EXPECT_EQ(result.At(4, 4)[3], 4000);
    EXPECT_EQ(result.At(2, 2)[3], source.At(2, 2)[3]);
}

struct ShiftCase {
    Vector2<int> offset;
    std::vector<unsigned char> rows;  // a 3 x 2 image whose pixels are numbered 1..6
};

class ShiftImageData : public testing::TestWithParam<ShiftCase> {};

// Pixels with no source inside the image keep their old value. For offset (1, 0) the row 1 2 3
// becomes 1 1 2, and a shift by the full width of 3 changes nothing.
TEST_P(ShiftImageData, MovesTheContentAndKeepsWhatItLeaves) {
    Image<unsigned char> image(Gray(), {10, 20, 13, 22});
    Fill(image, [](int x, int y, int) { return (y - 20) * 3 + (x - 10) + 1; });
    ZkImageUtils::ShiftImageData(image, GetParam().offset);
    EXPECT_EQ(Samples(image), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ShiftImageData,
    testing::Values(ShiftCase{{0, 0}, {1, 2, 3, 4, 5, 6}}, ShiftCase{{3, 0}, {1, 2, 3, 4, 5, 6}},
                    ShiftCase{{1, 0}, {1, 1, 2, 4, 4, 5}}, ShiftCase{{-1, 0}, {2, 3, 3, 5, 6, 6}},
                    ShiftCase{{0, 1}, {1, 2, 3, 1, 2, 3}}, ShiftCase{{1, -1}, {1, 4, 5, 4, 5, 6}}));

// The means are 61 / 3 = 20.3, giving 20, and 764 / 3 = 254.7, giving 255.
TEST(QuickRGBToGray, RoundsTheMeanAndKeepsAlpha) {
    Image<unsigned char> source(Rgba(), {0, 0, 2, 1});
    unsigned char const pixels[] = {10, 20, 31, 77, 255, 255, 254, 5};
    std::copy(pixels, pixels + 8, source.Data());
    // The unique_ptr takes ownership of the new image that the function returns.
    std::unique_ptr<Image<unsigned char>> gray(ZkImageUtils::QuickRGBToGray(source));
    EXPECT_EQ(gray->organization.colorSpace, kColorSpaceGray);
    EXPECT_EQ(gray->organization.totalChannels, 2);
    EXPECT_EQ(Samples(*gray), (std::vector<unsigned char>{20, 77, 255, 5}));
}

// The step is truncated toward zero before it is added: 0 + 127 = 127 going up, but 255 - 127 =
// 128 going down. Alpha keeps the 9 already in the result.
TEST(LerpColors, TruncatesTheStepAndSkipsAlpha) {
    Image<unsigned char> first(Rgba(), {0, 0, 1, 1}), second(Rgba(), {0, 0, 1, 1});
    unsigned char const a[] = {0, 255, 100, 1}, b[] = {255, 0, 100, 2};
    std::copy(a, a + 4, first.Data());
    std::copy(b, b + 4, second.Data());
    auto result = ConstantImage<unsigned char>(Rgba(), {0, 0, 1, 1}, 9);
    ZkImageUtils::LerpColors(0.5, first, second, result);
    EXPECT_EQ(PixelAt(result, 0, 0), (std::vector<unsigned char>{127, 128, 100, 9}));
}

TEST(ImageScalar, AddAndMultiplyInDouble) {
    SingleChannelImage<float> image(IntRect{0, 0, 2, 1});
    Fill(image, [](int x, int, int) { return 0.5 + x; });
    ZkImageUtils::ImageScalarAdd(image, 0.25);
    ZkImageUtils::ImageScalarMultiply(image, 2.0);
    EXPECT_EQ(Samples(image), (std::vector<float>{1.5f, 3.5f}));
    SingleChannelImage<double> precise(IntRect{0, 0, 1, 1});
    *precise.At(0, 0) = 0.1;
    // The exact comparison needs the sum to be formed in double; passing through float would lose
    // digits of 0.1.
    ZkImageUtils::ImageScalarAdd(precise, 0.2);
    EXPECT_EQ(*precise.At(0, 0), 0.1 + 0.2);
}

}  // namespace
