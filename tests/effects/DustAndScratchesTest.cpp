/*
 * Renders dust and scratches onto plain or patterned tiles and checks where the marks fall, which
 * way they move a sample, how they scale and how a run reports and stops. Most tests follow one
 * path: Marks fills an EffectRender with amounts and seed, Prepared builds the operation from it,
 * and Apply changes an image in place. Changes then reduces a before and after pair to directions,
 * so patterns can be compared without regard to brightness. The last test calls the two per-sample
 * functions directly at each depth.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "effects/DustAndScratches.h"
#include "effects/EffectRender.h"
#include "effects/SpeckPixels.h"
#include "imaging/RenderException.h"

namespace {

using imaging_test::ConstantImage;
using imaging_test::PatternImage;
using imaging_test::RecordingSink;
using imaging_test::Rgb;
using imaging_test::Samples;

// Only reads: renders made for one call share it.
imaging_test::NeverAbort const kNever;

// A tile of a 6000 x 4000 photo: the marks are sized on the whole layer.
IntRect const kLayer(0, 0, 6000, 4000);
// Its edges are even, so the preview test can halve them without rounding.
IntRect const kTile(2400, 1600, 2760, 1840);

// Full white at each depth; 16-bit samples run to 32768, not 65535.
template <class T>
constexpr double kFull = std::is_same_v<T, unsigned char>    ? 255.0
                         : std::is_same_v<T, unsigned short> ? 32768.0
                                                             : 1.0;

// Fixes the two size settings, so tests differ just in amounts, seed and downscale.
template <class T>
EffectRender<T> Marks(int dust, int scratches, int seed = 17, double downscale = 1.0) {
    EffectRender<T> r(kLayer, downscale);
    r.Set("DSst"_key, dust).Set("DSss"_key, scratches).Set("DSsi"_key, 33).Set("DSsl"_key, 59);
    r.Set("RndS"_key, seed);
    return r;
}

template <class T>
Image<T> Gray(IntRect const& bounds) {
    // Mid grey leaves room to move both ways. The cast truncates, so 8-bit gives 127 from 127.5.
    return ConstantImage<T>(Rgb(), bounds, static_cast<T>(kFull<T> * 0.5));
}

// Per pixel: -1 darker, 0 unchanged, 1 lighter than the source (first channel).
template <class T>
std::vector<int> Changes(Image<T> const& before, Image<T> const& after) {
    // Walks the bounds of the second image, so the first must cover them too.
    std::vector<int> changes;
    IntRect const& b = after.Bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            T const p = *before.At(x, y), q = *after.At(x, y);
            changes.push_back(q < p ? -1 : q > p ? 1 : 0);
        }
    }
    return changes;
}

int Count(std::vector<int> const& changes, int kind) {
    return static_cast<int>(std::count(changes.begin(), changes.end(), kind));
}

// Runs each typed test once for each sample type, since rounding and full white differ between
// them.
template <class T>
class MarksAtDepth : public testing::Test {};
using Depths = testing::Types<unsigned char, unsigned short, float>;
TYPED_TEST_SUITE(MarksAtDepth, Depths);

TYPED_TEST(MarksAtDepth, NoAmountsLeaveTheTileBitIdenticalAndReportNothing) {
    EffectRender<TypeParam> r = Marks<TypeParam>(0, 0);
    // The sizes are set to 100 to show that the amounts alone decide whether anything is drawn.
    r.Set("DSsi"_key, 100).Set("DSsl"_key, 100);
    Image<TypeParam> image = PatternImage<TypeParam>(Rgb(), kTile);
    auto const before = Samples(image);
    RecordingSink sink;
    Prepared<DustAndScratchesOperation>(r).Apply(image, OneRun(r.tester, sink));
    EXPECT_EQ(Samples(image), before);
    EXPECT_TRUE(sink.reports.empty());
    // No poll means the step returned before entering its row loop.
    EXPECT_EQ(r.tester.polls, 0);
}

TYPED_TEST(MarksAtDepth, SquaresRenderedApartGiveThePixelsOfTheWhole) {
    EffectRender<TypeParam> r = Marks<TypeParam>(80, 90);
    Image<TypeParam> whole = PatternImage<TypeParam>(Rgb(), kTile);
    auto const before = Samples(whole);
    RecordingSink sink;
    DustAndScratchesOperation const marks = Prepared<DustAndScratchesOperation>(r);
    marks.Apply(whole, OneRun(r.tester, sink));
    // Without visible marks the comparison of the squares below would prove nothing.
    EXPECT_NE(Samples(whole), before);
    // One prepared operation serves the whole tile and each square, so a mark crossing an edge
    // must come out the same on both sides. The test also needs PatternImage to depend on absolute
    // position, so that a square starts with the same pixels as that part of the tile.
    for (IntRect const& square : kTile.DivideIntoSquares(6)) {
        if (square.IsEmpty()) continue;
        Image<TypeParam> part = PatternImage<TypeParam>(Rgb(), square);
        marks.Apply(part, OneRun(r.tester, sink));
        EXPECT_EQ(Samples(part), Samples(Image<TypeParam>(whole, square)));
    }
}

TYPED_TEST(MarksAtDepth, DustLightensAndDarkensAndScratchesOnlyLighten) {
    Image<TypeParam> const source = Gray<TypeParam>(kTile);
    RecordingSink sink;
    Image<TypeParam> dusty = Gray<TypeParam>(kTile);
    // The temporary render lives until the end of the full statement, and so through Apply.
    Prepared<DustAndScratchesOperation>(Marks<TypeParam>(100, 0))
        .Apply(dusty, OneRun(kNever, sink));
    auto const dust = Changes(source, dusty);
    // Counts pixels that moved by at least one representable step; in 8 bits a very faint mark can
    // round away and count as unchanged.
    EXPECT_GT(Count(dust, 1), 50);
    EXPECT_GT(Count(dust, -1), 0);

    Image<TypeParam> scratched = Gray<TypeParam>(kTile);
    Prepared<DustAndScratchesOperation>(Marks<TypeParam>(0, 100))
        .Apply(scratched, OneRun(kNever, sink));
    auto const scratches = Changes(source, scratched);
    EXPECT_GT(Count(scratches, 1), 50);
    EXPECT_EQ(Count(scratches, -1), 0);
}

// Darkening clamps to full white, by a strength of 0 too: 16-bit samples
// above it (a host may hand such over) end there where no speck shows.
TEST(DustAndScratches, DustClampsSixteenBitSamplesAboveFullWhiteEverywhere) {
    Image<unsigned short> image = ConstantImage<unsigned short>(Rgb(), kTile, 40000);
    RecordingSink sink;
    Prepared<DustAndScratchesOperation>(Marks<unsigned short>(60, 0))
        .Apply(image, OneRun(kNever, sink));
    // ASSERT stops at the first bad sample; the tile has 259200 of them, and EXPECT could report
    // each one.
    for (unsigned short const s : Samples(image)) ASSERT_LE(s, 32768);
}

// Only RndS seeds the marks: another photo shows them in the same places.
TEST(DustAndScratches, TheSeedAloneDecidesThePattern) {
    IntRect const tile = kTile;
    // Returns directions rather than values, because the same mark moves .4 and .6 by different
    // amounts.
    auto marked = [&](float level, int seed) {
        Image<float> const source = ConstantImage<float>(Rgb(), tile, level);
        Image<float> image = ConstantImage<float>(Rgb(), tile, level);
        RecordingSink sink;
        Prepared<DustAndScratchesOperation>(Marks<float>(90, 90, seed))
            .Apply(image, OneRun(kNever, sink));
        return Changes(source, image);
    };
    auto const first = marked(0.4f, 17);
    EXPECT_EQ(marked(0.6f, 17), first);
    // Guards against a pattern that ignores the seed, which would pass the comparison above.
    EXPECT_NE(marked(0.4f, 18), first);
}

// A render at downscale 2 shows the marks of the full render at half size.
TEST(DustAndScratches, PreviewShowsTheFullRenderScaled) {
    IntRect const half(kTile.left / 2, kTile.top / 2, kTile.right / 2, kTile.bottom / 2);
    Image<float> big = Gray<float>(kTile);
    Image<float> small = Gray<float>(half);
    RecordingSink sink;
    Prepared<DustAndScratchesOperation>(Marks<float>(70, 70)).Apply(big, OneRun(kNever, sink));
    Prepared<DustAndScratchesOperation>(Marks<float>(70, 70, 17, 2.0))
        .Apply(small, OneRun(kNever, sink));
    double sum = 0, largest = 0;
    int changed = 0;
    for (int y = half.top; y < half.bottom; ++y) {
        for (int x = half.left; x < half.right; ++x) {
            // Pixel (x, y) of the half-size tile is compared with (2x, 2y) of the full one, so
            // (1200, 800) matches (2400, 1600).
            float const s = *small.At(x, y), b = *big.At(2 * x, 2 * y);
            // Pixels that are plain in both renders are left out, or they would pull the mean
            // difference towards 0 and hide a mismatch.
            if (s == 0.5f && b == 0.5f) continue;
            ++changed;
            sum += std::fabs(s - b);
            largest = std::max<double>(largest, std::fabs(s - b));
        }
    }
    EXPECT_GT(changed, 100);
    // The limit is on the mean, so single pixels at the edge of a mark may differ more; the
    // largest difference is printed for diagnosis.
    EXPECT_LT(sum / changed, 0.01) << largest;
}

// Values worked out from the seeds, sizes and formulas of the marks by a
// separate calculation: a wrong seed offset, constant or angle moves them.
TEST(DustAndScratches, MarksAtGivenPixelsOfAGrayTile) {
    // Each value is .5 + .5 * v for a mark of strength v: .66056 means v is about .3211. The three
    // channels must agree.
    struct Mark {
        int dust, scratches, x, y;
        float value;
    };
    for (Mark const m :
         {Mark{100, 0, 2400, 1771, 0.66056007f}, Mark{100, 0, 2482, 1777, 0.56074035f},
          Mark{100, 0, 2440, 1828, 0.65277779f}, Mark{0, 90, 2446, 1612, 0.50961733f},
          Mark{0, 90, 2426, 1624, 0.52405560f}, Mark{0, 90, 2416, 1630, 0.52655709f}}) {
        // A fresh tile for each entry, because Apply draws onto what is already there.
        Image<float> image = Gray<float>(kTile);
        RecordingSink sink;
        Prepared<DustAndScratchesOperation>(Marks<float>(m.dust, m.scratches))
            .Apply(image, OneRun(kNever, sink));
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(image.At(m.x, m.y)[c], m.value, 2e-6f) << m.x << "," << m.y;
        }
    }
}

struct ProgressCase {
    char const* name;
    int dust, scratches;
    // The last report is below 1 because progress is given at the start of a row: the band has 4
    // rows, so one pass ends on 3/4 and two passes, sharing 8 rows, end on 7/8.
    double firstReport, lastReport;
};

class MarksProgress : public testing::TestWithParam<ProgressCase> {};

TEST_P(MarksProgress, SharesTheRangeBetweenThePasses) {
    ProgressCase const c = GetParam();
    IntRect const band(0, 100, 50, 104);
    Image<unsigned char> image = Gray<unsigned char>(band);
    EffectRender<unsigned char> r = Marks<unsigned char>(c.dust, c.scratches);
    RecordingSink sink;
    Prepared<DustAndScratchesOperation>(r).Apply(image, OneRun(r.tester, sink));
    ASSERT_FALSE(sink.reports.empty());
    EXPECT_DOUBLE_EQ(sink.reports.front(), c.firstReport);
    EXPECT_DOUBLE_EQ(sink.reports.back(), c.lastReport);
    EXPECT_TRUE(std::is_sorted(sink.reports.begin(), sink.reports.end()));
    // Each report goes with one abort check, so a cancel is noticed within a row.
    EXPECT_EQ(r.tester.polls, static_cast<int>(sink.reports.size()));
}

// The lambda turns the name into part of the test name, so it may hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Passes, MarksProgress,
                         testing::Values(ProgressCase{"DustOnly", 50, 0, 0.0, 0.75},
                                         ProgressCase{"ScratchesOnly", 0, 50, 0.0, 0.75},
                                         ProgressCase{"Both", 50, 50, 0.0, 0.875}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(DustAndScratches, StopsAtTheRowWhereItIsCancelled) {
    Image<float> image = Gray<float>(kTile);
    EffectRender<float> r = Marks<float>(100, 100);
    r.tester = imaging_test::CountingTester(2);
    RecordingSink sink;
    EXPECT_THROW(Prepared<DustAndScratchesOperation>(r).Apply(image, OneRun(r.tester, sink)),
                 RenderAbortException);
    // The first row was reported and the abort came before the second row's report.
    EXPECT_EQ(sink.reports.size(), 1u);
}

// Lightening moves towards full white by the fraction, darkening subtracts
// the fraction of full white.
template <class T>
void ExpectSpeckPixels() {
    // Lightening .75 by .5 gives .75 + .25 * .5 = .875; darkening gives .75 - .5 = .25. Darkening
    // 0 by .5 stays at 0, where an unsigned sample would otherwise wrap.
    struct Case {
        double start;
        float v;
        double lightened, darkened;
    };
    double const full = kFull<T>;
    bool const integral = std::is_integral_v<T>;
    for (Case const c :
         {Case{0.5, 0.0f, 0.5, 0.5}, Case{0.5, 1.0f, 1.0, 0.0}, Case{0.0, 1.0f, 1.0, 0.0},
          Case{1.0, 1.0f, 1.0, 0.0}, Case{0.0, 0.5f, 0.5, 0.0}, Case{0.75, 0.5f, 0.875, 0.25}}) {
        T const start = static_cast<T>(c.start * full);
        T lighter = start, darker = start;
        LightenBy(lighter, c.v);
        DarkenBy(darker, c.v);
        // Integer depths lose up to a level when the start is truncated and more when the result
        // is rounded.
        double const tolerance = integral ? 1.5 : 1e-6;
        EXPECT_NEAR(lighter, c.lightened * full, tolerance) << c.start << " " << c.v;
        EXPECT_NEAR(darker, c.darkened * full, tolerance) << c.start << " " << c.v;
        // Strengths 0 and 1 must be exact, without the rounding tolerance.
        if (c.v == 0.0f) {
            EXPECT_EQ(lighter, start);
            EXPECT_EQ(darker, start);
        }
        if (c.v == 1.0f) {
            EXPECT_EQ(lighter, static_cast<T>(full));
            EXPECT_EQ(darker, T(0));
        }
    }
    // A fraction below one level never darkens.
    T const middle = static_cast<T>(full * 0.5);
    T faint = middle;
    // Half a level as a fraction moves an integer mid grey by about a quarter of a level, so
    // careless rounding could drop it by one. For float the fraction is .5, a plain lightening.
    LightenBy(faint, static_cast<float>(0.5 / full));
    EXPECT_GE(faint, middle);
}

TEST(SpeckPixels, LightenAndDarkenAtEveryDepth) {
    ExpectSpeckPixels<unsigned char>();
    ExpectSpeckPixels<unsigned short>();
    ExpectSpeckPixels<float>();
}

}  // namespace
