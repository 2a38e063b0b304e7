#include <gtest/gtest.h>

#include "imaging/Image.h"
#include "imaging/ZkImageBuffer.h"

namespace {

struct GeometryCase {
    IntRect bounds;
    int channelBytes;
    int channels;
    int pixelBytes, rowBytes, pixelStep, rowStep, diagonalStep;
};

class BufferGeometry : public testing::TestWithParam<GeometryCase> {};

TEST_P(BufferGeometry, RowsArePaddedToFourBytesAndStepsFollow) {
    GeometryCase const& c = GetParam();
    ZkImageBuffer buffer(c.bounds, c.channelBytes, c.channels);
    EXPECT_TRUE(buffer.ownsData);
    EXPECT_EQ(buffer.pixelBytes, c.pixelBytes);
    EXPECT_EQ(buffer.rowBytes, c.rowBytes);
    EXPECT_EQ(buffer.pixelStep, c.pixelStep);
    EXPECT_EQ(buffer.rowStep, c.rowStep);
    EXPECT_EQ(buffer.diagonalStep, c.diagonalStep);
}

INSTANTIATE_TEST_SUITE_P(Examples, BufferGeometry,
                         testing::Values(GeometryCase{{0, 0, 3, 2}, 1, 3, 3, 12, 3, 12, 15},
                                         GeometryCase{{0, 0, 5, 1}, 2, 3, 6, 32, 3, 16, 19},
                                         GeometryCase{{0, 0, 3, 1}, 4, 4, 16, 48, 4, 12, 16}));

TEST(ImageAddressing, FirstSampleIsTheBoundsTopLeft) {
    Image<unsigned char> image(PixelOrganization(kColorSpaceRGB, 3, false), {100, 50, 110, 60});
    EXPECT_EQ(image.At(100, 50), image.Data());
    EXPECT_EQ(image.At(109, 59), image.Data() + 9 * image.pixelStep + 9 * image.rowStep);
}

}  // namespace
