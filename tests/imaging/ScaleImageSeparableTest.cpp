#include <gtest/gtest.h>

#include "imaging/ImageTestSupport.h"
#include "imaging/ScaleImageSeparable.h"

namespace {

using namespace imaging_test;

// One-row gray image of the given samples over (0, 0, n, 1).
template <class T>
Image<T> Row(std::vector<int> const& samples) {
    Image<T> image(Gray(), {0, 0, static_cast<int>(samples.size()), 1});
    Fill(image, [&](int x, int, int) { return samples[x]; });
    return image;
}

template <class T>
std::vector<int> RowOf(Image<T> const& image) {
    std::vector<int> row;
    for (int x = image.Bounds().left; x < image.Bounds().right; ++x) {
        row.push_back(*image.At(x, image.Bounds().top));
    }
    return row;
}

struct BilinearCase {
    char const* name;
    std::vector<int> source;
    std::vector<int> doubled;
};

// Doubling the width puts every odd destination column halfway between two
// source columns; past the last column both taps fall on it.
TEST(ScaleImageBilinear, HalfwayValuesLeanTowardsTheFirstSample) {
    for (BilinearCase const& c : {
             BilinearCase{"rising", {10, 13}, {10, 11, 13, 13}},
             BilinearCase{"falling", {13, 10}, {13, 12, 10, 10}},
             BilinearCase{"flat then step", {7, 7, 0}, {7, 7, 7, 4, 0, 0}},
         }) {
        auto const src8 = Row<unsigned char>(c.source);
        int const n = static_cast<int>(c.doubled.size());
        Image<unsigned char> dst8(Gray(), {0, 0, n, 1});
        ZkImageUtils::ScaleImageBilinear(dst8, src8, src8.Bounds(), dst8.Bounds());
        EXPECT_EQ(RowOf(dst8), c.doubled) << c.name;
        auto const src16 = Row<unsigned short>(c.source);
        Image<unsigned short> dst16(Gray(), {0, 0, n, 1});
        ZkImageUtils::ScaleImageBilinear(dst16, src16, src16.Bounds(), dst16.Bounds());
        EXPECT_EQ(RowOf(dst16), c.doubled) << c.name;
    }
}

TEST(ScaleImageBilinear, ReadsOnlyInsideTheSourceRectangle) {
    // srcRect covers columns 2..3 of a wider source; taps never reach 0, 1 or 4.
    auto const src = Row<unsigned char>({250, 250, 20, 40, 250});
    Image<unsigned char> dst(Gray(), {4, 0, 8, 1});
    ZkImageUtils::ScaleImageBilinear(dst, src, IntRect{2, 0, 4, 1}, IntRect{0, 0, 4, 1});
    // Destination x maps to source x × 0.5: 2, 2.5, 3, 3.5.
    EXPECT_EQ(RowOf(dst), (std::vector<int>{20, 30, 40, 40}));
}

// A srcRect reaching above the image repeats its top row instead of reading
// rows from beyond it (here the source is a view whose parent holds 200 above).
TEST(SeparableScalers, RowsOfSrcRectPastTheImageRepeatItsEdge) {
    auto const parent = ConstantImage<unsigned char>(Gray(), {0, 0, 2, 4}, 200);
    Image<unsigned char> src(parent, IntRect{0, 2, 2, 4});
    Fill(src, [](int, int, int) { return 10; });
    Image<unsigned char> dst(Gray(), {0, 0, 2, 4});
    ZkImageUtils::ScaleImageBilinear(dst, src, IntRect{0, 0, 2, 4}, dst.Bounds());
    EXPECT_EQ(Samples(dst), std::vector<unsigned char>(8, 10));
}

TEST(ScaleImageBicubic, ClampsUndershootAndOvershootAtAHardEdge) {
    auto const src8 = Row<unsigned char>({0, 0, 0, 0, 255, 255, 255, 255});
    Image<unsigned char> dst8(Gray(), {0, 0, 16, 1});
    ZkImageUtils::ScaleImageBicubic(dst8, src8, src8.Bounds(), dst8.Bounds());
    std::vector<int> const row = RowOf(dst8);
    EXPECT_EQ(row[5], 0);    // -1/16 of the edge's height before it
    EXPECT_EQ(row[9], 255);  // 17/16 of it after
    EXPECT_NEAR(row[7], 128, 1);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[8], 255);

    auto const src16 = Row<unsigned short>({0, 0, 0, 0, 32768, 32768, 32768, 32768});
    Image<unsigned short> dst16(Gray(), {0, 0, 16, 1});
    ZkImageUtils::ScaleImageBicubic(dst16, src16, src16.Bounds(), dst16.Bounds());
    EXPECT_EQ(RowOf(dst16)[5], 0);
    EXPECT_EQ(RowOf(dst16)[9], 32768);
}

// At the scale 1 every tap sits a whole number of pixels from the position.
template <class T>
std::vector<int> LanczosSameSize(std::vector<int> const& samples, int stretch) {
    auto const src = Row<T>(samples);
    Image<T> dst(Gray(), src.Bounds());
    ZkImageUtils::ScaleImageLanczos(dst, src, src.Bounds(), dst.Bounds(), stretch);
    return RowOf(dst);
}

TEST(ScaleImageLanczos, StretchWidensTheReachOfTheKernel) {
    std::vector<int> spike(16, 0);
    spike[8] = 255;
    // Stretch 1: only taps closer than 2 pixels weigh, and whole-pixel
    // distances fall on the kernel's zeros, so the spike stays alone.
    EXPECT_EQ(LanczosSameSize<unsigned char>(spike, 1), spike);
    // Stretch 2: the neighbour one pixel away takes L(0.5) / 2 of the spike.
    std::vector<int> const wide = LanczosSameSize<unsigned char>(spike, 2);
    EXPECT_NEAR(wide[7], 255 * 0.2866 * 1.0096, 1.5);
    EXPECT_NEAR(wide[9], 255 * 0.2866 * 1.0096, 1.5);
    EXPECT_EQ(wide[5], 0);  // a negative lobe, clamped
    // A stretch below 1 counts as 1.
    EXPECT_EQ(LanczosSameSize<unsigned char>(spike, 0), spike);
}

TEST(ScaleImageLanczos, FlatAreasMissTheirValueByTheWeightsSum) {
    std::vector<int> const flat(16, 200);
    EXPECT_EQ(LanczosSameSize<unsigned char>(flat, 1), flat);
    // Stretch 2 samples weights summing to about 1.0096 per pass.
    std::vector<int> const scaled = LanczosSameSize<unsigned short>(flat, 2);
    EXPECT_NEAR(scaled[8], 200 * 1.0096 * 1.0096, 1.5);
    EXPECT_NE(scaled[8], 200);
}

TEST(SeparableScalers, EmptyRectanglesLeaveTheDestinationAlone) {
    auto const src = PatternImage<unsigned char>(Rgba(), {0, 0, 6, 6});
    auto const untouched = Samples(ConstantImage<unsigned char>(Rgba(), {0, 0, 3, 3}, 9));
    for (IntRect const& dstRect : {IntRect{0, 0, 0, 3}, IntRect{0, 0, 3, 0}}) {
        auto dst = ConstantImage<unsigned char>(Rgba(), {0, 0, 3, 3}, 9);
        ZkImageUtils::ScaleImageBilinear(dst, src, src.Bounds(), dstRect);
        ZkImageUtils::ScaleImageBicubic(dst, src, src.Bounds(), dstRect);
        ZkImageUtils::ScaleImageLanczos(dst, src, src.Bounds(), dstRect, 1);
        ZkImageUtils::ScaleImageBilinear(dst, src, IntRect{2, 2, 2, 2}, dst.Bounds());
        EXPECT_EQ(Samples(dst), untouched);
    }
}

TEST(SeparableScalers, FilterEverySampleOfAPixelAlike) {
    // Four channels holding the same row give four equal results.
    Image<unsigned short> src(Rgba(), {0, 0, 5, 3});
    Fill(src,
         [](int x, int y, int) { return static_cast<int>(PatternValue<unsigned short>(x, y, 0)); });
    Image<unsigned short> dst(Rgba(), {0, 0, 7, 4});
    ZkImageUtils::ScaleImageBicubic(dst, src, src.Bounds(), dst.Bounds());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 7; ++x) {
            auto const p = PixelAt(dst, x, y);
            EXPECT_EQ(p, std::vector<unsigned short>(4, p[0])) << x << "," << y;
        }
    }
}

}  // namespace
