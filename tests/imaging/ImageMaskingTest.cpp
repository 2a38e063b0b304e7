/*
 * Checks how a mask decides between a source and a result that already holds the changed pixels. A
 * mask of 0 brings back the source, full scale keeps the result, and values between blend the two.
 * Further tests cover pixels beyond the mask's bounds, and the variants that change nothing but
 * alpha.
 */
#include <gtest/gtest.h>

#include "imaging/ImageMasking.h"
#include "imaging/ImageTestSupport.h"

namespace {

using namespace imaging_test;

// One pixel, one channel: source s, result d, mask m.
template <class T>
T MaskOne(T s, T d, T m) {
    auto const source = ConstantImage<T>(Gray(), {0, 0, 1, 1}, s);
    auto result = ConstantImage<T>(Gray(), {0, 0, 1, 1}, d);
    SingleChannelImage<T> mask(IntRect{0, 0, 1, 1});
    *mask.At(0, 0) = m;
    ZkImageUtils::Mask(result.Bounds(), source, mask, result);
    return *result.At(0, 0);
}

// The blend is s + (d - s) * m / full scale, with the second term truncated toward zero. From 10
// to 200 at 128 it is 10 + 95 = 105, and from 200 to 10 it is 200 - 95 = 105, where rounding down
// would give 104.
TEST(Mask, BlendsTowardsTheResultByTheMaskTruncatingTowardZero) {
    using UC = unsigned char;
    using US = unsigned short;
    EXPECT_EQ(MaskOne<UC>(10, 200, 128), 105);
    EXPECT_EQ(MaskOne<UC>(200, 10, 128), 105);
    EXPECT_EQ(MaskOne<UC>(10, 200, 255), 200);
    EXPECT_EQ(MaskOne<UC>(10, 200, 0), 10);
    EXPECT_EQ(MaskOne<US>(0, 32768, 16384), 16384);
    // The term is -100 / 32768, which must become 0. A plain right shift of the negative product
    // would give -1 and so 99.
    EXPECT_EQ(MaskOne<US>(100, 0, 1), 100);
    EXPECT_EQ(MaskOne<US>(100, 65535, 32768), 65535);  // out-of-range samples do not overflow
    EXPECT_FLOAT_EQ(MaskOne<float>(0.2f, 0.6f, 0.25f), 0.3f);
}

// The mask covers just (1, 1) and (2, 1), at full scale, so those two pixels keep their 7s. The
// rest of the rect is treated as if the mask were 0 there.
TEST(Mask, OutsideTheMaskTheSourceIsRestoredAlphaIncluded) {
    auto const source = PatternImage<unsigned short>(Rgba(), {0, 0, 4, 3});
    auto result = ConstantImage<unsigned short>(Rgba(), {0, 0, 4, 3}, 7);
    SingleChannelImage<unsigned short> mask(IntRect{1, 1, 3, 2});
    Fill(mask, [](int, int, int) { return 32768; });
    ZkImageUtils::Mask(IntRect{0, 0, 4, 3}, source, mask, result);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            bool const inMask = y == 1 && (x == 1 || x == 2);
            EXPECT_EQ(PixelAt(result, x, y),
                      inMask ? std::vector<unsigned short>(4, 7) : PixelAt(source, x, y));
        }
    }
}

TEST(MaskSafe, UsesTheOutsideValueBeyondTheMaskAndReportsRows) {
    for (unsigned char outside : {0, 255}) {
        auto const source = ConstantImage<unsigned char>(Rgb(), {0, 0, 3, 2}, 10);
        auto result = ConstantImage<unsigned char>(Rgb(), {0, 0, 3, 2}, 200);
        SingleChannelImage<unsigned char> mask(IntRect{0, 0, 1, 1});
        *mask.At(0, 0) = 128;
        // Pixels beyond the mask use this value as their mask: 0 yields the source's 10 and 255
        // the result's 200.
        mask.outsideValue = outside;
        RecordingSink sink;
        ZkImageUtils::MaskSafe(IntRect{0, 0, 3, 2}, source, mask, result, &sink, 0.0, 1.0);
        EXPECT_EQ(result.At(0, 0)[0], 105);
        EXPECT_EQ(result.At(2, 1)[1], outside ? 200 : 10);
        // There is one report for each of the two rows, made as a running fraction.
        EXPECT_EQ(sink.reports, (std::vector<double>{0.5, 1.0}));
    }
}

// The new alpha is the source's alpha times the mask, replacing the result's own: 200 * 128 / 255
// = 100.4, truncated to 100. The second pixel lies outside the mask, where 255 passes the 200
// through.
TEST(MaskOpacitySafe, ScalesOnlyTheAlpha) {
    auto const source = ConstantImage<unsigned char>(Rgba(), {0, 0, 2, 1}, 200);
    auto result = ConstantImage<unsigned char>(Rgba(), {0, 0, 2, 1}, 50);
    SingleChannelImage<unsigned char> mask(IntRect{0, 0, 1, 1});
    *mask.At(0, 0) = 128;
    mask.outsideValue = 255;
    ZkImageUtils::MaskOpacitySafe(result.Bounds(), source, mask, result);
    EXPECT_EQ(PixelAt(result, 0, 0), (std::vector<unsigned char>{50, 50, 50, 100}));
    EXPECT_EQ(PixelAt(result, 1, 0), (std::vector<unsigned char>{50, 50, 50, 200}));

    auto const wide = ConstantImage<unsigned short>(Rgba(), {0, 0, 1, 1}, 32768);
    auto narrow = ConstantImage<unsigned short>(Rgba(), {0, 0, 1, 1}, 5);
    SingleChannelImage<unsigned short> half(IntRect{0, 0, 1, 1});
    *half.At(0, 0) = 16384;
    ZkImageUtils::MaskOpacitySafe(narrow.Bounds(), wide, half, narrow);
    EXPECT_EQ(narrow.At(0, 0)[3], 16384);
}

// Here the result's own alpha is one of the factors, unlike in MaskOpacitySafe: 200 * 128 / 255
// gives 100.
TEST(MaskWithAutoselect, MultipliesTheAlphas) {
    auto const select = ConstantImage<unsigned char>(Rgba(), {0, 0, 1, 1}, 128);
    auto result = ConstantImage<unsigned char>(Rgba(), {0, 0, 1, 1}, 200);
    ZkImageUtils::MaskWithAutoselect(result.Bounds(), select, result);
    EXPECT_EQ(PixelAt(result, 0, 0), (std::vector<unsigned char>{200, 200, 200, 100}));
    auto const selectF = ConstantImage<float>(Rgba(), {0, 0, 1, 1}, 0.5f);
    auto resultF = ConstantImage<float>(Rgba(), {0, 0, 1, 1}, 0.5f);
    ZkImageUtils::MaskWithAutoselect(resultF.Bounds(), selectF, resultF);
    EXPECT_EQ(resultF.At(0, 0)[3], 0.25f);
}

}  // namespace
