/*
 * Checks ZkImageUtils::ScaleImage and its kernel tables, partly against values worked out by hand
 * and partly by scaling the same picture in two ways that must agree. Most tests build a source,
 * scale it into a destination and compare the flat sample lists exactly; a tolerance is used where
 * the expected number comes from a formula. The helper templates repeat one check for several
 * sample types, and the two parameter lists choose which interpolations take part. The last tests
 * call the widening factor and the tables directly, and their numbers explain the weights that the
 * scaling tests see.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "imaging/ImageTestSupport.h"
#include "imaging/ScaleImage.h"
#include "imaging/ScaleKernelTables.h"

namespace {

using namespace imaging_test;
using ZkImageUtils::Interpolation;
using ZkImageUtils::ScaleImage;

// The interpolations that must pass the checks on empty input, identity, tiny sources and tiling.
constexpr Interpolation kAll[] = {
    ZkImageUtils::kInterpolateNearestNeighbor, ZkImageUtils::kInterpolateLinear,
    ZkImageUtils::kInterpolateCubic,           ZkImageUtils::kInterpolateSinc,
    ZkImageUtils::kInterpolateSincNarrow,      ZkImageUtils::kInterpolateNearestNeighborShift};
// The interpolations that weigh several source samples. Mirroring, normalised weights and clamping
// to one are checked on these; the two nearest neighbour kinds are left out.
constexpr Interpolation kTapped[] = {
    ZkImageUtils::kInterpolateLinear, ZkImageUtils::kInterpolateCubic,
    ZkImageUtils::kInterpolateSinc, ZkImageUtils::kInterpolateSincNarrow};

// The destination is filled with 42 beforehand, so a single written sample would show in the
// comparison.
TEST(ScaleImage, ValuesOutsideTheEnumerationLeaveTheDestinationUntouched) {
    auto const src = PatternImage<unsigned char>(Rgb(), {0, 0, 8, 8});
    for (int value : {6, -1, 1000}) {
        auto dst = ConstantImage<unsigned char>(Rgb(), {0, 0, 4, 4}, 42);
        ScaleImage(dst, src, src.Bounds(), dst.Bounds(), static_cast<Interpolation>(value));
        EXPECT_EQ(Samples(dst), Samples(ConstantImage<unsigned char>(Rgb(), {0, 0, 4, 4}, 42)))
            << value;
    }
}

TEST(ScaleImage, EmptyDestinationOrSourceIsLeftAlone) {
    auto const src = PatternImage<float>(Rgb(), {0, 0, 8, 8});
    Image<float> const emptySrc(Rgb(), IntRect{});
    for (Interpolation interpolation : kAll) {
        Image<float> empty(Rgb(), IntRect{});
        // Nothing is compared here: the call only has to return, although both rectangles passed
        // to it are non-empty.
        ScaleImage(empty, src, src.Bounds(), IntRect{0, 0, 4, 4}, interpolation);
        auto dst = ConstantImage<float>(Rgb(), {0, 0, 4, 4}, 0.25f);
        // The source rectangle claims 8 by 8 pixels while the image holds none, so the scaler has
        // to go by the image's own bounds and leave 0.25 everywhere.
        ScaleImage(dst, emptySrc, IntRect{0, 0, 8, 8}, dst.Bounds(), interpolation);
        EXPECT_EQ(Samples(dst), Samples(ConstantImage<float>(Rgb(), {0, 0, 4, 4}, 0.25f)));
    }
}

// One way of stretching the row 0, 10, 20, 30 to eight pixels, with the samples expected from it.
struct DoublingCase {
    char const* name;
    Interpolation interpolation;
    std::vector<unsigned char> row;
};

class Doubling : public testing::TestWithParam<DoublingCase> {};

// Each destination pixel is half a source pixel wide. Column 1 has its centre at 0.75, so the
// plain kind picks column 0 and gives 0; the shift kind rounds the coordinate 0.5 up to column 1
// and gives 10. Column 7 rounds 3.5 up to 4, which is held at the last column, 30. Linear mixes 30
// with the mirrored 20 there and gives 25.
TEST_P(Doubling, NearestNeighbourPicksByPixelCentreShiftRoundsTheCoordinate) {
    Image<unsigned char> src(Gray(), {0, 0, 4, 1});
    Fill(src, [](int x, int, int) { return x * 10; });
    Image<unsigned char> dst(Gray(), {0, 0, 8, 1});
    ScaleImage(dst, src, src.Bounds(), dst.Bounds(), GetParam().interpolation);
    EXPECT_EQ(Samples(dst), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Doubling,
    testing::Values(
        DoublingCase{
            "Nearest", ZkImageUtils::kInterpolateNearestNeighbor, {0, 0, 10, 10, 20, 20, 30, 30}},
        DoublingCase{"Shift",
                     ZkImageUtils::kInterpolateNearestNeighborShift,
                     {0, 10, 10, 20, 20, 30, 30, 30}},
        // Plain bilinear between neighbours; the last column mirrors.
        DoublingCase{"Linear", ZkImageUtils::kInterpolateLinear, {0, 5, 10, 15, 20, 25, 30, 25}}),
    [](testing::TestParamInfo<DoublingCase> const& info) { return info.param.name; });

TEST(ScaleImage, NearestNeighbourClampsIntoSourceRect) {
    auto const src = PatternImage<unsigned char>(Rgb(), {0, 0, 6, 6});
    Image<unsigned char> dst(Rgb(), {0, 0, 6, 6});
    // srcRect and dstRect of the same size: scale 1, but only the clip 2..3 may be read.
    ScaleImage(dst, src, IntRect{2, 2, 4, 4}, IntRect{0, 0, 2, 2},
               ZkImageUtils::kInterpolateNearestNeighbor);
    // The origin of the source rectangle is not added to the coordinate. Pixel (0, 0) looks up (0,
    // 0) and is clamped to (2, 2); (3, 2) is already inside the clip and stays; (5, 5) is clamped
    // to (3, 3).
    EXPECT_EQ(PixelAt(dst, 0, 0), PixelAt(src, 2, 2));
    EXPECT_EQ(PixelAt(dst, 3, 2), PixelAt(src, 3, 2));
    EXPECT_EQ(PixelAt(dst, 5, 5), PixelAt(src, 3, 3));
}

// Scales a picture onto its own bounds and expects it back exactly. The bounds start at -3, so
// negative coordinates are covered too.
template <class T>
void ExpectIdentityAtScaleOne(Interpolation interpolation) {
    auto const src = PatternImage<T>(Rgba(), {-3, 5, 17, 16});
    Image<T> dst(Rgba(), src.Bounds());
    ScaleImage(dst, src, src.Bounds(), src.Bounds(), interpolation);
    EXPECT_EQ(Samples(dst), Samples(src)) << interpolation;
}

TEST(ScaleImage, IdentityAtScaleOne) {
    // Bytes come back exact even from the tapped kinds, because the small weights beside the
    // centre vanish in rounding. Finer sample types would show them, so only the nearest neighbour
    // kinds are held to identity below.
    for (Interpolation interpolation : kAll) ExpectIdentityAtScaleOne<unsigned char>(interpolation);
    for (Interpolation interpolation : {ZkImageUtils::kInterpolateNearestNeighbor,
                                        ZkImageUtils::kInterpolateNearestNeighborShift}) {
        ExpectIdentityAtScaleOne<unsigned short>(interpolation);
        ExpectIdentityAtScaleOne<float>(interpolation);
    }
}

// The tent table has 1/9999 at the index used for a distance of one pixel, not 0. The taps 1/9999,
// 1 and 1/9999 sum to 10001/9999, so after normalising the centre weighs 9999/10001 and each
// neighbour 1/10001.
TEST(ScaleImage, LinearAtScaleOneMixesInATenThousandthOfEachNeighbour) {
    Image<float> src(Gray(), {0, 0, 3, 1});
    Fill(src, [](int x, int, int) { return x == 1 ? 1.0 : 0.0; });
    Image<float> dst(Gray(), src.Bounds());
    ScaleImage(dst, src, src.Bounds(), src.Bounds(), ZkImageUtils::kInterpolateLinear);
    EXPECT_NEAR(dst.At(1, 0)[0], 9999.0 / 10001.0, 1e-6);
    EXPECT_NEAR(dst.At(0, 0)[0], 2.0 / 10001.0, 1e-6);  // the mirrored tap reads column 1 twice
}

// The mirrored edge: scaling a source equals scaling a copy of it padded with
// its own mirror image, whose edges the taps never reach.
TEST(ScaleImage, TapsOutsideTheSourceAreMirroredAboutTheEdgePixel) {
    IntRect const inner{10, 20, 16, 26};
    auto const src = PatternImage<float>(Rgb(), inner);
    Image<float> padded(Rgb(), {6, 16, 20, 30});
    // Reflects once about the edge pixel without repeating it: for 10..15, column 9 reads 11 and
    // column 16 reads 14. One reflection is enough because the padding of 4 is narrower than the 6
    // pixels of the source.
    auto mirror = [](int v, int low, int high) {
        return v < low ? 2 * low - v : (v >= high ? 2 * (high - 1) - v : v);
    };
    Fill(padded, [&](int x, int y, int c) {
        return src.At(mirror(x, inner.left, inner.right), mirror(y, inner.top, inner.bottom))[c];
    });
    for (Interpolation interpolation : kTapped) {
        for (int size : {6, 9, 4}) {
            // Enlarging, unscaled and shrinking; only the destination pixels
            // that map onto the source are compared.
            IntRect const srcRect{0, 0, 6, 6}, dstRect{0, 0, size, size};
            // The source bounds carried through the same scale, in whole numbers: at size 9 the
            // columns 10..16 become 15..24, and at size 4 they become 6..10, rounded down.
            IntRect const bounds{inner.left * size / 6, inner.top * size / 6,
                                 inner.right * size / 6, inner.bottom * size / 6};
            Image<float> direct(Rgb(), bounds);
            Image<float> viaPadding(Rgb(), bounds);
            ScaleImage(direct, src, srcRect, dstRect, interpolation);
            ScaleImage(viaPadding, padded, srcRect, dstRect, interpolation);
            EXPECT_EQ(Samples(direct), Samples(viaPadding)) << interpolation << " " << size;
        }
    }
}

// Sources narrower than the taps reach: nothing is read outside them (the
// address sanitizer watches) and a constant stays constant.
TEST(ScaleImage, SourcesOnlyAPixelOrTwoAcrossStayInside) {
    for (IntRect const bounds : {IntRect{0, 0, 1, 1}, IntRect{0, 0, 2, 1}, IntRect{5, 5, 7, 9}}) {
        auto const src = ConstantImage<unsigned char>(Rgb(), bounds, 77);
        for (Interpolation interpolation : kAll) {
            Image<unsigned char> dst(Rgb(), {0, 0, 9, 7});
            ScaleImage(dst, src, src.Bounds(), IntRect{0, 0, 9, 7}, interpolation);
            EXPECT_EQ(Samples(dst), Samples(ConstantImage<unsigned char>(Rgb(), {0, 0, 9, 7}, 77)))
                << interpolation;
        }
    }
}

// Scales a picture once whole and once in four tiles, and expects the same samples. The tiles are
// laid out from 0, so dstRect must start at (0, 0).
template <class T>
void ExpectTilesEqualWhole(Interpolation interpolation, IntRect const& dstRect) {
    auto const src = PatternImage<T>(Rgba(), {0, 0, 37, 23});
    Image<T> whole(Rgba(), dstRect);
    ScaleImage(whole, src, src.Bounds(), dstRect, interpolation);
    Image<T> tiled(Rgba(), dstRect);
    // For a width of 50 the upper tiles meet at column 16 and the lower ones at 17, so the
    // vertical seams do not line up.
    int const midX = dstRect.Width() / 3, midY = dstRect.Height() / 2;
    for (IntRect tile : {IntRect{0, 0, midX, midY}, IntRect{midX, 0, dstRect.right, midY},
                         IntRect{0, midY, midX + 1, dstRect.bottom},
                         IntRect{midX + 1, midY, dstRect.right, dstRect.bottom}}) {
        // The view writes into the samples of tiled, which is what the comparison reads
        // afterwards. Each call gets the full dstRect, not the tile, since the scale and the
        // source position of a pixel must come from the whole destination.
        Image<T> view(tiled, tile);
        ScaleImage(view, src, src.Bounds(), dstRect, interpolation);
    }
    EXPECT_EQ(Samples(tiled), Samples(whole)) << interpolation;
}

TEST(ScaleImage, TilesEqualTheWholeImage) {
    for (Interpolation interpolation : kAll) {
        for (IntRect const dstRect : {IntRect{0, 0, 50, 31}, IntRect{0, 0, 11, 9}}) {
            ExpectTilesEqualWhole<unsigned char>(interpolation, dstRect);
            ExpectTilesEqualWhole<unsigned short>(interpolation, dstRect);
            ExpectTilesEqualWhole<float>(interpolation, dstRect);
        }
    }
}

// Each sample of a colour picture is filtered as the same channel alone in a
// gray picture would be, bit for bit, whatever the count of samples a pixel.
template <class T>
void ExpectChannelsAsAlone(PixelOrganization const& layout, IntRect const& srcRect,
                           IntRect const& dstRect) {
    auto const src = PatternImage<T>(layout, srcRect);
    for (Interpolation interpolation : kTapped) {
        Image<T> colour(layout, dstRect);
        ScaleImage(colour, src, src.Bounds(), dstRect, interpolation);
        for (int c = 0; c < layout.totalChannels; ++c) {
            Image<T> plane(Gray(), srcRect);
            Fill(plane, [&](int x, int y, int) { return src.At(x, y)[c]; });
            Image<T> alone(Gray(), dstRect);
            ScaleImage(alone, plane, plane.Bounds(), dstRect, interpolation);
            for (int y = dstRect.top; y < dstRect.bottom; ++y) {
                for (int x = dstRect.left; x < dstRect.right; ++x) {
                    // A mismatch ends this helper at once, so one wrong kernel does not print a
                    // failure for every pixel; the calling test goes on with its next case.
                    ASSERT_EQ(colour.At(x, y)[c], alone.At(x, y)[0])
                        << interpolation << " channel " << c << " at " << x << ", " << y;
                }
            }
        }
    }
}

TEST(ScaleImage, EveryChannelIsFilteredAsAloneUpAndDown) {
    for (PixelOrganization const& layout : {Rgb(), Rgba()}) {
        for (IntRect const dstRect : {IntRect{0, 0, 83, 29}, IntRect{0, 0, 7, 5}}) {
            ExpectChannelsAsAlone<unsigned char>(layout, {0, 0, 19, 13}, dstRect);
            ExpectChannelsAsAlone<unsigned short>(layout, {0, 0, 19, 13}, dstRect);
            ExpectChannelsAsAlone<float>(layout, {0, 0, 19, 13}, dstRect);
        }
    }
}

// A constant of 1.5 stays 1.5 under normalised taps, so a result of exactly 1 can only come from
// the clamp.
TEST(ScaleImage, FloatResultsAreClampedToOne) {
    auto const src = ConstantImage<float>(Rgb(), {0, 0, 5, 5}, 1.5f);
    for (Interpolation interpolation : kTapped) {
        Image<float> dst(Rgb(), {0, 0, 3, 3});
        ScaleImage(dst, src, src.Bounds(), dst.Bounds(), interpolation);
        EXPECT_EQ(Samples(dst), Samples(ConstantImage<float>(Rgb(), {0, 0, 3, 3}, 1.0f)));
    }
}

// Both rectangles are empty, yet the pixels are copied: with equal image bounds this kind does not
// need them. The destination keeps alpha at 0 and colours from 1, so the source pixel 30, 31, 32,
// 33 is stored as 33, 30, 31, 32.
TEST(ScaleImage, ShiftOverEqualBoundsMovesAlphaFromLastToFirst) {
    Image<unsigned char> src(Rgba(), {3, 4, 5, 5});
    Fill(src, [](int x, int, int c) { return x * 10 + c; });
    Image<unsigned char> dst(PixelOrganization(kColorSpaceRGB, 3, true, 1, 0), src.Bounds());
    ScaleImage(dst, src, IntRect{}, IntRect{}, ZkImageUtils::kInterpolateNearestNeighborShift);
    EXPECT_EQ(Samples(dst), (std::vector<unsigned char>{33, 30, 31, 32, 43, 40, 41, 42}));
}

// The source has no alpha to give, so the colours are copied and the 99 already in the destination
// stays.
TEST(ScaleImage, ShiftOverEqualBoundsBetweenIncompatibleLayoutsKeepsTheAlpha) {
    Image<unsigned char> src(Rgb(), {0, 0, 2, 1});
    Fill(src, [](int x, int, int c) { return x * 10 + c; });
    auto dst = ConstantImage<unsigned char>(Rgba(), src.Bounds(), 99);
    ScaleImage(dst, src, IntRect{}, IntRect{}, ZkImageUtils::kInterpolateNearestNeighborShift);
    EXPECT_EQ(Samples(dst), (std::vector<unsigned char>{0, 1, 2, 99, 10, 11, 12, 99}));
}

// Shrinks worked out from the kernel formulas by hand, not by this code, in
// single precision: the table, its truncated index, the normalised taps and
// the mirrored edges. Source sample (x, y) is ((7x + 13y) mod 17) / 16.
struct ShrinkCase {
    Interpolation interpolation;
    IntRect source, destination;
    std::vector<float> expected;
};

// Found by the test library through the argument's type, so a failure names the interpolation.
void PrintTo(ShrinkCase const& c, std::ostream* out) {
    *out << "interpolation " << c.interpolation;
}

class ReferenceShrink : public testing::TestWithParam<ShrinkCase> {};

TEST_P(ReferenceShrink, MatchesTheWorkedOutValues) {
    ShrinkCase const& c = GetParam();
    Image<float> src(Gray(), c.source);
    Fill(src, [](int x, int y, int) { return float((7 * x + 13 * y) % 17) / 16.0f; });
    Image<float> dst(Gray(), c.destination);
    ScaleImage(dst, src, src.Bounds(), dst.Bounds(), c.interpolation);
    std::vector<float> const actual = Samples(dst);
    // Stops before the loop if the counts differ, since the loop indexes both lists by the size of
    // the first.
    ASSERT_EQ(actual.size(), c.expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], c.expected[i], 2e-6f) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, ReferenceShrink,
    testing::Values(
        // Four taps from Keys' cubic; its negative lobe pulls some samples down.
        ShrinkCase{ZkImageUtils::kInterpolateCubic,
                   {0, 0, 10, 6},
                   {0, 0, 3, 4},
                   {0.0001250f, 0.3564450f, 0.8702640f, 0.7538702f, 0.3307373f, 0.3920031f,
                    0.3125437f, 0.7476481f, 0.3566066f, 0.5038797f, 0.2356739f, 0.8060384f}},
        // Eight taps from the windowed sinc widened to F = 1.4142857.
        ShrinkCase{
            ZkImageUtils::kInterpolateSinc,
            {0, 0, 12, 7},
            {0, 0, 8, 5},
            {0.3154087f, 0.5646244f, 0.3530788f, 0.4780788f, 0.4797340f, 0.5333744f, 0.5350297f,
             0.4468288f, 0.6432968f, 0.5318400f, 0.3830813f, 0.5443564f, 0.3342819f, 0.5005901f,
             0.4757647f, 0.5131063f, 0.5296391f, 0.5368667f, 0.5750619f, 0.5810340f, 0.4833427f,
             0.5056167f, 0.3054377f, 0.5497839f, 0.3729005f, 0.6193832f, 0.4348071f, 0.5439661f,
             0.5499381f, 0.5881332f, 0.5668975f, 0.5127161f, 0.5076931f, 0.3305070f, 0.4911620f,
             0.5805070f, 0.3689614f, 0.5930234f, 0.5319231f, 0.5492570f}}),
    [](auto const& info) {
        // Case names must be unique within the suite, so a further kernel in the list needs a name
        // of its own here.
        return info.param.interpolation == ZkImageUtils::kInterpolateCubic ? "Cubic" : "Sinc";
    });

// The expected values fit 0.9 * (source - 1) / (destination - 1) for the axis that shrinks more,
// held between 1 and 2. From 1001 to 501 that is 0.9 * 1000 / 500 = 1.8; from 400 to 100 it would
// be about 3.6 and is held at 2.
TEST(ScaleKernelTables, WideningStartsPastAShrinkOfAboutOneNinth) {
    using ZkImageUtils::ScaleWideningFactor;
    EXPECT_EQ(ScaleWideningFactor({0, 0, 1000, 10}, {0, 0, 901, 10}), 1.0f);
    EXPECT_GT(ScaleWideningFactor({0, 0, 1000, 10}, {0, 0, 899, 10}), 1.0f);
    EXPECT_EQ(ScaleWideningFactor({0, 0, 400, 400}, {0, 0, 100, 100}), 2.0f);
    // Both axes share the factor: halving only the width widens the rows too.
    EXPECT_NEAR(ScaleWideningFactor({0, 0, 1001, 50}, {0, 0, 501, 50}), 1.8f, 1e-6);
    EXPECT_EQ(ScaleWideningFactor({0, 0, 10, 10}, {0, 0, 40, 40}), 1.0f);
}

TEST(ScaleKernelTables, TentSincAndCubicShapes) {
    auto const tent = ZkImageUtils::TentScaleTable(1.0f);
    ASSERT_EQ(tent.size(), 10000u);
    EXPECT_EQ(tent[0], 1.0f);
    // Entries step by 2/9999 of a pixel: entry 4999 is 1 - 9998/9999 = 1/9999, and entry 5000
    // would fall below zero and is held at 0.
    EXPECT_NEAR(tent[4999], 1.0 / 9999.0, 1e-9);
    EXPECT_EQ(tent[5000], 0.0f);
    auto const wide = ZkImageUtils::TentScaleTable(2.0f);
    // Widening by 2 halves the peak and doubles the reach, so the tent is still above zero near
    // the end of the table.
    EXPECT_EQ(wide[0], 0.5f);
    EXPECT_GT(wide[9998], 0.0f);

    auto const cubic = ZkImageUtils::CubicScaleTable();
    EXPECT_EQ(cubic[0], 1.0f);
    EXPECT_LT(cubic[7500], 0.0f);  // the negative lobe between 1 and 2
    EXPECT_NEAR(cubic[9999], 0.0f, 1e-7);

    auto const sinc = ZkImageUtils::WindowedSincScaleTable(2.0f);
    EXPECT_EQ(sinc[0], 0.5f);
    // At a factor of 2 the upper half of the table is zero, sampled here every 499 entries.
    for (int i = 5000; i < 10000; i += 499) EXPECT_NEAR(sinc[i], 0.0f, 1e-7) << i;
    // The closed form at half a lobe, about 0.287; the last division by 2 is the widening factor,
    // as in the peak of 0.5.
    EXPECT_NEAR(sinc[2500], 2.0 * std::sin(M_PI / 2) * std::sin(M_PI / 4) / (M_PI * M_PI / 4) / 2,
                1e-3);
}

}  // namespace
