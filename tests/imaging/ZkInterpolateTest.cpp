/*
 * Checks how ZkInterpolate samples images and masks between pixels. Without alpha, a point outside
 * is held to the nearest edge; with alpha, neighbours outside count as uncovered, so the alpha
 * fades while the colour stays; a mask reads its outside value there. Integer results are
 * truncated, and the expected numbers rely on that.
 */
#include <gtest/gtest.h>

#include "imaging/ImageTestSupport.h"
#include "imaging/ZkInterpolate.h"

namespace {

using namespace imaging_test;

// A one-row 8-bit gray image of the given samples, starting at (left, top).
Image<unsigned char> GrayRow(std::vector<int> const& samples, int left = 0, int top = 0) {
    // The right and bottom bounds are exclusive: three samples from left 5 span 5 to 8, and the
    // last column is 7.
    Image<unsigned char> image(Gray(),
                               {left, top, left + static_cast<int>(samples.size()), top + 1});
    Fill(image, [&](int x, int, int) { return samples[x - left]; });
    return image;
}

TEST(InterpolatePremultiplied, TruncatesBetweenPixelsAndReturnsPixelsExactly) {
    auto const image = GrayRow({10, 11, 200}, 5, 7);
    Pixel<unsigned char> out(Gray());
    struct Case {
        double x;
        int expected;
    };
    // Halfway between 11 and 200 is 105.5, which truncates to 105, and 10.5 becomes 10. At x = -3
    // the point is held to the first column.
    for (Case c :
         {Case{5, 10}, Case{5.5, 10}, Case{6, 11}, Case{6.5, 105}, Case{7, 200}, Case{-3, 10}}) {
        ZkInterpolate::InterpolatePremultiplied(image, Vector2<double>(c.x, 7), out);
        EXPECT_EQ(out.values[0], c.expected) << c.x;
    }
}

TEST(InterpolatePremultiplied, HoldsPointsInsideTheFloatImage) {
    Image<float> image(Rgb(), {2, 3, 5, 5});
    Fill(image, [](int x, int y, int c) { return x * 0.1 + y * 0.01 + c * 0.001; });
    Pixel<float> out(Rgb());
    // Beyond the right edge: the last column of the first row.
    ZkInterpolate::InterpolatePremultiplied(image, Vector2<double>(5 + 5, 3), out);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.values[c], image.At(4, 3)[c], 1e-6);
    // On the last row, between two pixels: only those two mix, whatever the y fraction.
    ZkInterpolate::InterpolatePremultiplied(image, Vector2<double>(2.5, 4.7), out);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(out.values[c], (image.At(2, 4)[c] + image.At(3, 4)[c]) / 2, 1e-6);
    }
}

TEST(InterpolateWithAlpha, FadesAlphaAtTheEdgesAndKeepsTheEdgeColour) {
    Image<unsigned char> image(Rgba(), {0, 0, 2, 1});
    Fill(image, [](int x, int, int c) { return c == 3 ? 255 : 40 + 10 * x + c; });
    Pixel<unsigned char> out(Rgba());
    // Half a pixel beyond the last column.
    ZkInterpolate::Interpolate(image, Vector2<double>(1.5, 0), out);
    EXPECT_EQ(PixelAt(image, 1, 0)[0], out.values[0]);
    EXPECT_EQ(out.values[1], 51);
    EXPECT_EQ(out.values[2], 52);
    EXPECT_EQ(out.values[3], 127);
    // Exactly on a pixel.
    ZkInterpolate::Interpolate(image, Vector2<double>(0, 0), out);
    EXPECT_EQ(std::vector<unsigned char>(out.values, out.values + 4), PixelAt(image, 0, 0));
}

TEST(InterpolateWithAlpha, AveragesColourOverCoveredNeighboursOnly) {
    Image<unsigned short> image(Rgba(), {0, 0, 2, 1});
    Fill(image, [](int x, int, int c) {
        if (c == 3) return x == 0 ? 32768 : 0;
        return x == 0 ? 1000 : 30000;
    });
    Pixel<unsigned short> out(Rgba());
    // Weighting by alpha leaves out the transparent pixel's 30000: the colour stays 1000, where a
    // plain average would give 15500. Alpha is the mean of 32768 and 0.
    ZkInterpolate::Interpolate(image, Vector2<double>(0.5, 0), out);
    EXPECT_EQ(out.values[0], 1000);
    EXPECT_EQ(out.values[3], 16384);
}

TEST(InterpolateWithAlpha, NoCoverageWritesAlphaZeroAndLeavesColourAlone) {
    Image<unsigned char> image(Rgba(), {0, 0, 2, 2});
    Fill(image, [](int, int, int c) { return c == 3 ? 0 : 90; });
    struct Case {
        char const* name;
        Image<unsigned char> const* image;
        double x;
        double y;
    };
    auto const opaque = ConstantImage<unsigned char>(Rgba(), {0, 0, 2, 2}, 255);
    for (Case c : {Case{"transparent", &image, 0.5, 0.5}, Case{"outside", &opaque, 5.5, -4.2}}) {
        Pixel<unsigned char> out(Rgba());
        // The fill of 17 shows which channels are written. With no coverage there is no weight to
        // divide the colour by, so alpha alone changes.
        for (int k = 0; k < 4; ++k) out.values[k] = 17;
        ZkInterpolate::Interpolate(*c.image, Vector2<double>(c.x, c.y), out);
        // The extra parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(std::vector<int>(out.values, out.values + 4), (std::vector<int>{17, 17, 17, 0}))
            << c.name;
    }
}

TEST(InterpolateWithAlpha, WithoutAlphaSamplesPremultiplied) {
    auto const image = PatternImage<float>(Rgb(), {0, 0, 4, 4});
    Pixel<float> a(Rgb()), b(Rgb());
    // The second point lies outside the image, so the hold at the edge is compared as well.
    for (Vector2<double> p : {Vector2<double>(1.3, 2.6), Vector2<double>(7, -2)}) {
        ZkInterpolate::Interpolate(image, p, a);
        ZkInterpolate::InterpolatePremultiplied(image, p, b);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(a.values[c], b.values[c]);
    }
}

TEST(InterpolateMask, ReadsTheOutsideValueBeyondItsBounds) {
    SingleChannelImage<unsigned char> mask({0, 0, 2, 2});
    Fill(mask, [](int x, int y, int) { return x == 0 && y == 0 ? 201 : 255; });
    mask.outsideValue = 0;
    struct Case {
        double x;
        double y;
        int expected;
    };
    // At (-0.5, 0) the mean of outside 0 and 201 is 100.5, giving 100. At (0.5, 0.5) the four
    // pixels give (201 + 3 * 255) / 4 = 241.5, giving 241. At (1, 1) the outside neighbours have
    // no weight.
    for (Case c : {Case{-0.5, 0, 100}, Case{0, 0, 201}, Case{0.5, 0.5, 241}, Case{-3, -3, 0},
                   Case{1, 1, 255}}) {
        EXPECT_EQ(ZkInterpolate::Interpolate(mask, Vector2<double>(c.x, c.y)), c.expected)
            << c.x << "," << c.y;
    }
    // Four equal neighbours give their value, where weights that miss a sum
    // of exactly 1 could truncate it to one less.
    SingleChannelImage<unsigned short> flat({0, 0, 3, 3});
    Fill(flat, [](int, int, int) { return 255; });
    flat.outsideValue = 255;
    EXPECT_EQ(ZkInterpolate::Interpolate(flat, Vector2<double>(0.3, 0.7)), 255);
    // All four neighbours lie outside here, so the result comes from outsideValue alone.
    EXPECT_EQ(ZkInterpolate::Interpolate(flat, Vector2<double>(-7.3, 9.1)), 255);
}

}  // namespace
