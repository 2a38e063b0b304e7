/*
 * Checks how samples are scaled between bytes, with full scale 255, and 16-bit or float samples,
 * with full scale 32768 or 1.0. Two helpers send a one-row gray image through the conversion and
 * return its samples, and the last test looks at which pixels are written.
 */
#include <gtest/gtest.h>

#include "imaging/ImageConversion.h"
#include "imaging/ImageTestSupport.h"

namespace {

using namespace imaging_test;

// Converts one row of gray samples each way and compares with the table.
template <class T>
std::vector<unsigned char> ToBytes(std::vector<T> const& samples) {
    int const n = static_cast<int>(samples.size());
    Image<T> source(Gray(), {0, 0, n, 1});
    Fill(source, [&](int x, int, int) { return samples[x]; });
    Image<unsigned char> result(Gray(), {0, 0, n, 1});
    ZkImageUtils::CopyRegionToByte(source, result);
    return Samples(result);
}

template <class T>
std::vector<T> FromBytes(std::vector<unsigned char> const& samples) {
    int const n = static_cast<int>(samples.size());
    Image<unsigned char> source(Gray(), {0, 0, n, 1});
    Fill(source, [&](int x, int, int) { return samples[x]; });
    Image<T> result(Gray(), {0, 0, n, 1});
    ZkImageUtils::CopyFromByteImage(source, result);
    return Samples(result);
}

// The scaled value is rounded but not clamped: 65535 * 255 / 32768 rounds to 510, whose low eight
// bits are 254.
TEST(ByteConversion, SixteenBitToByteKeepsTheLowEightBits) {
    EXPECT_EQ(ToBytes<unsigned short>({0, 128, 16384, 32767, 32768, 65535}),
              (std::vector<unsigned char>{0, 1, 128, 255, 255, 254}));
}

// The last two samples straddle the rounding point: 0.0019 * 255 = 0.48 gives 0, while 0.002 * 255
// = 0.51 gives 1.
TEST(ByteConversion, FloatToByteRoundsAndClamps) {
    EXPECT_EQ(ToBytes<float>({-0.1f, 0.5f, 1.0f, 1.5f, 0.0019f, 0.002f}),
              (std::vector<unsigned char>{0, 128, 255, 255, 0, 1}));
}

// A byte of 1 becomes 32768 / 255 = 128.502, which rounds to 129.
TEST(ByteConversion, FromBytes) {
    EXPECT_EQ(FromBytes<unsigned short>({0, 1, 128, 255}),
              (std::vector<unsigned short>{0, 129, 16448, 32768}));
    EXPECT_EQ(FromBytes<float>({0, 255})[1], 1.0f);
    EXPECT_EQ(FromBytes<unsigned char>({0, 7, 255}), (std::vector<unsigned char>{0, 7, 255}));
}

TEST(ByteConversion, WritesOnlyTheRectOrTheCommonBounds) {
    auto const source = ConstantImage<unsigned short>(Rgb(), {0, 0, 6, 6}, 32768);
    auto result = ConstantImage<unsigned char>(Rgb(), {2, 2, 10, 10}, 9);
    // Right and bottom edges are exclusive, so this rect holds just (3, 3) and (4, 3).
    ZkImageUtils::CopyRegionToByte(source, result, IntRect{3, 3, 5, 4});
    EXPECT_EQ(PixelAt(result, 4, 3), (std::vector<unsigned char>{255, 255, 255}));
    EXPECT_EQ(result.At(5, 3)[0], 9);
    EXPECT_EQ(result.At(3, 4)[0], 9);
    // With no rect the copy covers the common bounds, {2, 2, 6, 6}.
    ZkImageUtils::CopyRegionToByte(source, result);
    EXPECT_EQ(result.At(5, 5)[2], 255);
    EXPECT_EQ(result.At(6, 6)[0], 9);
}

}  // namespace
