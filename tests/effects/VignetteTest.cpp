#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "effects/EffectRender.h"
#include "effects/Vignette.h"
#include "effects/WorkingSamples.h"
#include "imaging/RenderException.h"

namespace {

using imaging_test::ConstantImage;
using imaging_test::PatternImage;
using imaging_test::RecordingSink;
using imaging_test::Rgb;
using imaging_test::Samples;

// Only reads: renders made for one call share it.
imaging_test::NeverAbort const kNever;

// A 3:2 layer whose centre is (150, 100).
IntRect const kLayer(0, 0, 300, 200);

// A vignette with a thin band, no distortion, and the given amount.
template <class T = float>
EffectRender<T> SharpVignette(int amount, IntRect const& layer = kLayer, double downscale = 1.0) {
    EffectRender<T> r(layer, downscale);
    r.Set("EXva"_key, amount).Set("EXvs"_key, 0).Set("EXvf"_key, 0).Set("EXrn"_key, 0);
    r.Set("EXda"_key, 0).Set("EXds"_key, 8).Set("RndS"_key, 5);
    return r;
}

template <class T>
class VignetteAtDepth : public testing::Test {};
using Depths = testing::Types<unsigned char, unsigned short, float>;
TYPED_TEST_SUITE(VignetteAtDepth, Depths);

TYPED_TEST(VignetteAtDepth, AmountZeroLeavesTheImageBitIdenticalAndReportsNothing) {
    EffectRender<TypeParam> r = SharpVignette<TypeParam>(0);
    r.Set("EXda"_key, 100).Set("EXvs"_key, -200);
    Image<float> image = PatternImage<float>(Rgb(), kLayer);
    auto const before = Samples(image);
    RecordingSink sink;
    Prepared<VignetteOperation>(r).Apply(image, OneRun(r.tester, sink));
    EXPECT_EQ(Samples(image), before);
    EXPECT_TRUE(sink.reports.empty());
    EXPECT_EQ(r.tester.polls, 0);
}

// Squares cut from one layer, rendered apart, give the pixels of the whole.
TYPED_TEST(VignetteAtDepth, TilesJoinWithoutSeams) {
    EffectRender<TypeParam> r = SharpVignette<TypeParam>(70);
    r.Set("EXda"_key, 80).Set("EXvf"_key, 40).Set("EXrn"_key, -30);
    Image<float> whole = PatternImage<float>(Rgb(), kLayer);
    RecordingSink sink;
    VignetteOperation const vignette = Prepared<VignetteOperation>(r);
    vignette.Apply(whole, OneRun(r.tester, sink));
    for (IntRect const& square : kLayer.DivideIntoSquares(7)) {
        if (square.IsEmpty()) continue;
        Image<float> tile = PatternImage<float>(Rgb(), square);
        vignette.Apply(tile, OneRun(r.tester, sink));
        EXPECT_EQ(Samples(tile), Samples(Image<float>(whole, square)));
    }
}

float At(Image<float> const& image, int x, int y) {
    return *image.At(x, y);
}

TEST(Vignette, DarkensToBlackBeyondTheBandAndLeavesTheInsideAlone) {
    Image<float> image = PatternImage<float>(Rgb(), kLayer);
    Image<float> const original = PatternImage<float>(Rgb(), kLayer);
    RecordingSink sink;
    Prepared<VignetteOperation>(SharpVignette(100)).Apply(image, OneRun(kNever, sink));
    // The outline is the ellipse through the middles of the layer's sides.
    for (auto [x, y] : {std::pair{150, 100}, {150, 6}, {12, 100}, {290, 100}, {100, 60}}) {
        EXPECT_EQ(Samples(Image<float>(image, {x, y, x + 1, y + 1})),
                  Samples(Image<float>(original, {x, y, x + 1, y + 1})))
            << x << "," << y;
    }
    for (auto [x, y] : {std::pair{0, 0}, {299, 199}, {30, 20}, {270, 30}}) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(image.At(x, y)[c], 0.0f) << x << "," << y;
    }
}

TEST(Vignette, NegativeAmountLightensToWhite) {
    Image<float> image = PatternImage<float>(Rgb(), kLayer);
    RecordingSink sink;
    Prepared<VignetteOperation>(SharpVignette(-100)).Apply(image, OneRun(kNever, sink));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(image.At(5, 195)[c], 1.0f);
    EXPECT_EQ(At(image, 150, 100), At(PatternImage<float>(Rgb(), kLayer), 150, 100));
}

TEST(Vignette, HalfAmountDarkensTheGammaEncodedValue) {
    Image<float> image = ConstantImage<float>(Rgb(), kLayer, 0.5f);
    RecordingSink sink;
    Prepared<VignetteOperation>(SharpVignette(50)).Apply(image, OneRun(kNever, sink));
    float const q = std::pow(0.5f, 2.2f);
    EXPECT_NEAR(At(image, 0, 0), std::pow(std::pow(0.5f, 1 / 2.2f) - q, 2.2f), 1e-5f);
}

// Sharpening can leave values below 0; darkening takes them for black.
TEST(Vignette, DarkeningANegativeValueGivesBlackNotNaN) {
    Image<float> image = ConstantImage<float>(Rgb(), kLayer, -0.25f);
    RecordingSink sink;
    Prepared<VignetteOperation>(SharpVignette(30)).Apply(image, OneRun(kNever, sink));
    EXPECT_EQ(At(image, 0, 0), 0.0f);
    EXPECT_EQ(At(image, 150, 100), 0.0f);
}

// Layers composited before the vignette can leave values above 1 or below 0.
// Darkening gives values in [0, 1] everywhere, so the clear middle joins the
// soft band without a step: no ring where the band begins.
TEST(Vignette, DarkeningBringsEveryValueIntoRangeWithoutAStepAtTheBand) {
    for (float const level : {1.5f, -0.25f}) {
        EffectRender<float> r = SharpVignette(100);
        r.Set("EXvf"_key, 100);
        Image<float> image = ConstantImage<float>(Rgb(), kLayer, level);
        RecordingSink sink;
        Prepared<VignetteOperation>(r).Apply(image, OneRun(r.tester, sink));
        float previous = At(image, 150, 100);
        EXPECT_EQ(previous, std::clamp(level, 0.0f, 1.0f)) << level;
        for (int x = 151; x < 300; ++x) {
            float const v = At(image, x, 100);
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
            EXPECT_LT(std::fabs(v - previous), 0.05f) << level << " at " << x;
            previous = v;
        }
    }
}

// Darkening encodes each value by a power, which is worked out once for the
// values an 8-bit sample gives: it must give the power's own bits, for
// them, for the values beside them and for values no sample gives.
TEST(Vignette, EncodesEveryValueWithThePowersOwnBits) {
    auto const power = [](float p) { return std::pow(std::max(p, 0.0f), 0.45454544f); };
    auto const bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    EncodedBytes const bytes;
    for (int k = 0; k < 256; ++k) {
        float const p = FilmWorkingImage::ToWorking(static_cast<unsigned char>(k));
        for (float const v : {p, std::nextafter(p, 2.0f), std::nextafter(p, -1.0f)}) {
            EXPECT_EQ(bits(bytes.Encoded(v)), bits(power(v))) << k << ": " << v;
        }
    }
    float const infinity = std::numeric_limits<float>::infinity();
    for (float const v : {-0.0f, -0.25f, 1.5f, 32768.0f, infinity, -infinity}) {
        EXPECT_EQ(bits(bytes.Encoded(v)), bits(power(v))) << v;
    }
    EXPECT_TRUE(std::isnan(bytes.Encoded(std::numeric_limits<float>::quiet_NaN())));
}

struct ShapeCase {
    int squareness;
    // Offsets from the centre along x and along y.
    int dx, dy;
    bool sameAlongBothAxes;
};

// Full squareness turns the 3:2 outline into a circle.
TEST(Vignette, FullSquarenessMakesACircle) {
    for (ShapeCase const c : {ShapeCase{100, 95, 95, true}, ShapeCase{0, 95, 95, false}}) {
        EffectRender<float> r = SharpVignette(60);
        r.Set("EXrn"_key, c.squareness).Set("EXvf"_key, 100);
        Image<float> image = ConstantImage<float>(Rgb(), kLayer, 0.5f);
        RecordingSink sink;
        Prepared<VignetteOperation>(r).Apply(image, OneRun(r.tester, sink));
        float const alongX = At(image, 150 + c.dx, 100), alongY = At(image, 150, 100 + c.dy);
        EXPECT_NE(alongX, 0.5f);
        if (c.sameAlongBothAxes) {
            EXPECT_NEAR(alongX, alongY, 1e-6f) << c.squareness;
        } else {
            EXPECT_GT(std::fabs(alongX - alongY), 0.01f) << c.squareness;
        }
    }
}

// Negative squareness squares the corners: a point on the diagonal at 0.85 of
// the half-sides lies inside the squared outline but outside the ellipse.
TEST(Vignette, NegativeSquarenessSquaresTheCorners) {
    for (auto [squareness, untouched] : {std::pair{-100, true}, {0, false}}) {
        EffectRender<float> r = SharpVignette(100);
        r.Set("EXrn"_key, squareness);
        Image<float> image = ConstantImage<float>(Rgb(), kLayer, 0.5f);
        RecordingSink sink;
        Prepared<VignetteOperation>(r).Apply(image, OneRun(r.tester, sink));
        float const v = At(image, 150 + 127, 100 + 85);
        EXPECT_EQ(v, untouched ? 0.5f : 0.0f) << squareness;
    }
}

TEST(Vignette, SizeMinus200PutsAllButTheCentreOutside) {
    EffectRender<float> r = SharpVignette(100);
    r.Set("EXvs"_key, -200);
    Image<float> image = ConstantImage<float>(Rgb(), kLayer, 0.5f);
    RecordingSink sink;
    Prepared<VignetteOperation>(r).Apply(image, OneRun(r.tester, sink));
    EXPECT_EQ(At(image, 150, 100), 0.5f);
    EXPECT_EQ(At(image, 151, 100), 0.0f);
    EXPECT_EQ(At(image, 150, 99), 0.0f);
}

// Without distortion the vignette is mirror-symmetric about the centre; the
// distortion wobbles its outline.
TEST(Vignette, DistortionAmountWobblesTheOutline) {
    for (auto [amount, symmetric] : {std::pair{0, true}, {100, false}}) {
        EffectRender<float> r = SharpVignette(80);
        r.Set("EXda"_key, amount).Set("EXvf"_key, 30);
        Image<float> image = ConstantImage<float>(Rgb(), kLayer, 0.5f);
        RecordingSink sink;
        Prepared<VignetteOperation>(r).Apply(image, OneRun(r.tester, sink));
        int asymmetric = 0;
        for (int y = 0; y < 200; ++y) {
            for (int i = 1; i < 150; ++i)
                asymmetric += At(image, 150 + i, y) != At(image, 150 - i, y);
        }
        if (symmetric) {
            EXPECT_EQ(asymmetric, 0);
        } else {
            EXPECT_GT(asymmetric, 1000);
        }
    }
}

// A preview at downscale 3 shows the outline and wobble of the full render
// scaled by one third.
TEST(Vignette, PreviewShowsTheFullRenderScaled) {
    IntRect const layer(0, 0, 600, 450);
    EffectRender<float> full = SharpVignette(80, layer);
    EffectRender<float> preview = SharpVignette(80, layer, 3.0);
    for (auto* r : {&full, &preview}) r->Set("EXda"_key, 70).Set("EXds"_key, 5).Set("EXvf"_key, 40);
    Image<float> big = ConstantImage<float>(Rgb(), layer, 0.5f);
    Image<float> small = ConstantImage<float>(Rgb(), preview.render.scaledLayerRect, 0.5f);
    RecordingSink sink;
    Prepared<VignetteOperation>(full).Apply(big, OneRun(full.tester, sink));
    Prepared<VignetteOperation>(preview).Apply(small, OneRun(preview.tester, sink));
    double sum = 0, largest = 0;
    int count = 0;
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x, ++count) {
            double const d = std::fabs(At(small, x, y) - At(big, 3 * x, 3 * y));
            sum += d;
            largest = std::max(largest, d);
        }
    }
    EXPECT_LT(sum / count, 1e-4);
    EXPECT_LT(largest, 1e-3);
}

TEST(Vignette, ReportsEveryRowAndStopsWhenCancelled) {
    IntRect const band(0, 40, 300, 44);
    Image<float> image = ConstantImage<float>(Rgb(), band, 0.5f);
    EffectRender<float> r = SharpVignette(50);
    RecordingSink sink;
    Prepared<VignetteOperation>(r).Apply(
        image, OperationRun(r.tester, [&](int) { return ProgressRange(&sink, 0.2, 0.4); }));
    ASSERT_EQ(sink.reports.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(sink.reports[i], 0.2 + 0.05 * i);
    EXPECT_EQ(r.tester.polls, 4);

    EffectRender<float> cancelled = SharpVignette(50);
    cancelled.tester = imaging_test::CountingTester(3);
    Image<float> other = ConstantImage<float>(Rgb(), band, 0.5f);
    EXPECT_THROW(
        Prepared<VignetteOperation>(cancelled).Apply(other, OneRun(cancelled.tester, sink)),
        RenderAbortException);
    EXPECT_EQ(At(other, 0, 41), At(image, 0, 41));
    EXPECT_EQ(At(other, 0, 43), 0.5f);
}

}  // namespace
