/*
 * Checks average colours and bounding boxes measured on small images. The averages come in a plain
 * form and a tiled form that repeats the image over a larger area, and the two differ in rounding.
 * The boxes enclose the samples or alphas above 0, with exclusive right and bottom edges.
 */
#include <gtest/gtest.h>

#include "imaging/ImageMeasures.h"
#include "imaging/ImageTestSupport.h"

namespace {

using namespace imaging_test;

// The vector must hold two full pixels in channel order, 2 * totalChannels samples.
Image<unsigned char> TwoPixels(PixelOrganization const& layout,
                               std::vector<unsigned char> const& samples) {
    Image<unsigned char> image(layout, {0, 0, 2, 1});
    for (int x = 0; x < 2; ++x) {
        std::copy_n(samples.begin() + x * layout.totalChannels, layout.totalChannels,
                    image.At(x, 0));
    }
    return image;
}

std::vector<unsigned char> Values(Pixel<unsigned char> const& p) {
    return std::vector<unsigned char>(p.values, p.values + p.organization.totalChannels);
}

// The mean of 0 and 255 is 127.5, which the plain form rounds to 128 and the tiled form truncates
// to 127.
TEST(AverageColor, RoundedMeanOrTruncatedTileMean) {
    auto const image = TwoPixels(Gray(), {0, 255});
    Pixel<unsigned char> colour(Gray());
    ZkImageUtils::GetAverageColor(image, image.Bounds(), colour);
    EXPECT_EQ(Values(colour), (std::vector<unsigned char>{128}));
    ZkImageUtils::GetAverageColorTile(image, image.Bounds(), image.Bounds(), colour);
    EXPECT_EQ(Values(colour), (std::vector<unsigned char>{127}));
    // The tile repeats: an area far away holds the same two pixels.
    ZkImageUtils::GetAverageColorTile(image, image.Bounds(), IntRect{-7, 40, -5, 41}, colour);
    EXPECT_EQ(Values(colour), (std::vector<unsigned char>{127}));
}

// The blue pixel has alpha 0 and adds nothing to the colour, so the mean stays pure red rather
// than purple. Alpha is the plain mean 127.5, and both forms round it to 128.
TEST(AverageColor, WeightsColoursByAlpha) {
    auto const image = TwoPixels(Rgba(), {255, 0, 0, 255, 0, 0, 255, 0});
    Pixel<unsigned char> colour(Rgba());
    ZkImageUtils::GetAverageColor(image, image.Bounds(), colour);
    EXPECT_EQ(Values(colour), (std::vector<unsigned char>{255, 0, 0, 128}));
    ZkImageUtils::GetAverageColorTile(image, image.Bounds(), image.Bounds(), colour);
    EXPECT_EQ(Values(colour), (std::vector<unsigned char>{255, 0, 0, 128}));

    // With a total alpha of 0 there is nothing to divide by, so the answer is all zeros, as it is
    // for an empty area.
    auto const clear = TwoPixels(Rgba(), {255, 9, 9, 0, 9, 9, 9, 0});
    ZkImageUtils::GetAverageColor(clear, clear.Bounds(), colour);
    EXPECT_EQ(Values(colour), (std::vector<unsigned char>{0, 0, 0, 0}));
    ZkImageUtils::GetAverageColor(clear, IntRect{}, colour);
    EXPECT_EQ(Values(colour), (std::vector<unsigned char>{0, 0, 0, 0}));
}

// The area repeats the tile over 160000 pixels. Summing colour times alpha would reach 160000 *
// 255 * 255, about 10.4 billion, which does not fit in 32 bits.
TEST(AverageColorTile, LargeOpaqueAreasDoNotOverflow) {
    auto const image = ConstantImage<unsigned char>(Rgba(), {0, 0, 4, 4}, 255);
    Pixel<unsigned char> colour(Rgba());
    ZkImageUtils::GetAverageColorTile(image, image.Bounds(), IntRect{0, 0, 400, 400}, colour);
    EXPECT_EQ(Values(colour), (std::vector<unsigned char>{255, 255, 255, 255}));
}

// One sample at (5, 7) gives the box {5, 7, 6, 8}, as the far edges lie one past the last pixel.
TEST(BoundingBoxes, NonzeroAndOpaqueAreas) {
    SingleChannelImage<float> mask(IntRect{2, 3, 12, 13});
    Fill(mask, [](int, int, int) { return 0.0; });
    EXPECT_EQ(ZkImageUtils::NonzeroArea(mask), IntRect());
    *mask.At(5, 7) = 0.5f;
    EXPECT_EQ(ZkImageUtils::NonzeroArea(mask), IntRect(5, 7, 6, 8));
    *mask.At(9, 4) = -1.0f;  // only samples above 0 count
    EXPECT_EQ(ZkImageUtils::NonzeroArea(mask), IntRect(5, 7, 6, 8));

    SingleChannelImage<unsigned short> shorts(IntRect{0, 0, 4, 4});
    // The marks at (1, 2) and (3, 0) share neither row nor column, so each edge of the box comes
    // from a different comparison.
    Fill(shorts, [](int x, int y, int) { return (x == 1 && y == 2) || (x == 3 && y == 0); });
    EXPECT_EQ(ZkImageUtils::NonzeroArea(shorts), IntRect(1, 0, 4, 3));

    auto image = ConstantImage<unsigned char>(Rgba(), {0, 0, 5, 5}, 0);
    EXPECT_EQ(ZkImageUtils::OpaqueArea(image), IntRect());
    // An alpha of 1 is enough; the pixel need not be fully opaque.
    image.At(2, 3)[3] = 1;
    image.At(4, 4)[0] = 255;  // colour alone does not count
    EXPECT_EQ(ZkImageUtils::OpaqueArea(image), IntRect(2, 3, 3, 4));
}

}  // namespace
