#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effects/EffectRender.h"
#include "effects/FilmRenderValues.h"
#include "effects/FlattenedToneCurve.h"
#include "effects/ToneOperation.h"

// The tone curve of the parameters, push processing added to its master
// contrast, on every pixel of a colour working image.
namespace {

using imaging_test::CountingTester;
using imaging_test::RecordingSink;

FilterParameters IdentityCurves() {
    FilterParameters p;
    for (int c = 0; c < 4; ++c) {
        p.SetParameter(FilmRenderValues::kToneCurveKeys[c],
                       FilmRenderValues::IdentityToneCurveText(c));
    }
    return p;
}

TEST(ToneOperation, IdentityCurvesWithoutPushLeaveTheImageAndItsShareAlone) {
    FilterParameters p = IdentityCurves();
    CountingTester tester;
    Image<float> image = imaging_test::PatternImage<float>(imaging_test::Rgb(), {0, 0, 20, 10});
    auto const before = imaging_test::Samples(image);
    RecordingSink sink;
    ProgressRange range(&sink, 0.4, 0.6);
    ToneOperation(p).Apply(image, OneRun(tester, range));
    EXPECT_EQ(imaging_test::Samples(image), before);
    EXPECT_TRUE(sink.reports.empty());

    p.SetParameter("BWpu"_key, 1.5);  // master contrast 0.5
    ToneOperation(p).Apply(image, OneRun(tester, range));
    EXPECT_NE(imaging_test::Samples(image), before);
    EXPECT_DOUBLE_EQ(sink.reports.back(), 0.6);
    EXPECT_EQ(static_cast<int>(sink.reports.size()), 10);
    EXPECT_EQ(tester.polls, 10);  // once per row
}

// A gray picture has one colour channel: the step must not reach into the
// next pixels (or past the image) for a green and a blue.
TEST(ToneOperation, TouchesOnlyTheColourChannelsAPixelHas) {
    FilterParameters p = IdentityCurves();
    p.SetParameter("BWpu"_key, 1.5);
    CountingTester tester;
    Image<float> image =
        imaging_test::ConstantImage<float>(imaging_test::Gray(), {0, 0, 6, 4}, 0.3f);
    RecordingSink sink;
    ToneOperation(p).Apply(image, OneRun(tester, sink));
    auto const samples = imaging_test::Samples(image);
    EXPECT_NE(samples[0], 0.3f);
    EXPECT_EQ(samples, std::vector<float>(samples.size(), samples[0]));
}

// Each colour channel through its own curve and then the master one, the
// gray picture through the master one alone, exactly as sampling the curves
// pixel by pixel; rows longer than one gathered piece, with a short end and
// an alpha channel left alone.
TEST(ToneOperation, GivesEveryPixelWhatTheCurvesGiveToTheBit) {
    ToneCurve curves;
    curves.Reset(ToneCurve::kAllChannels);
    curves.AddControlPoint(ToneCurve::kMaster, 0.3f, {0.23f});
    curves.AddControlPoint(ToneCurve::kMaster, 0.7f, {0.72f});
    curves.AddControlPoint(ToneCurve::kRed, 0.5f, {0.66f});
    curves.SetShadows(ToneCurve::kGreen, 0.25f);
    curves.SetHighlights(ToneCurve::kBlue, -0.4f);
    curves.SetMidtones(ToneCurve::kMaster, 0.35f);
    FilterParameters p;
    FlattenedToneCurve const flat = curves.Flatten();
    for (int c = 0; c < 4; ++c) {
        p.SetParameter(FilmRenderValues::kToneCurveKeys[c], flat.GetCurveDataAsText(c));
    }
    p.SetParameter("BWpu"_key, -1.2);  // master contrast -0.4
    ToneCurve oracle = PushedToneCurve(p);

    auto const bits = [](Image<float> const& image) {
        return imaging_test::FloatBits(imaging_test::Samples(image));
    };
    auto const input = [](int x, int y, int c) {
        if (x == 7 && y == 1) return static_cast<double>(std::numeric_limits<float>::quiet_NaN());
        return 1.4 * imaging_test::PatternValue<float>(x, y, c) - 0.2;
    };
    IntRect const bounds{-3, 2, 600, 5};
    CountingTester tester;
    RecordingSink sink;
    for (bool gray : {false, true}) {
        Image<float> image(gray ? imaging_test::Gray() : imaging_test::Rgba(), bounds);
        imaging_test::Fill(image, input);
        Image<float> expected(image.organization, bounds);
        imaging_test::Fill(expected, input);
        int const first = image.organization.ColorIndex(0);
        for (int y = bounds.top; y < bounds.bottom; ++y) {
            for (int x = bounds.left; x < bounds.right; ++x) {
                float* s = expected.At(x, y) + first;
                for (int c = 0; c < image.organization.colorChannels; ++c) {
                    if (!gray)
                        s[c] = oracle.Sample(ToneCurve::enChannel(ToneCurve::kRed + c), s[c]);
                    s[c] = oracle.Sample(ToneCurve::kMaster, s[c]);
                }
            }
        }
        if (gray) {
            GrayCurveOperation(p).Apply(image, OneRun(tester, sink));
        } else {
            ToneOperation(p).Apply(image, OneRun(tester, sink));
        }
        EXPECT_EQ(bits(image), bits(expected)) << (gray ? "gray" : "colour");
    }
}

}  // namespace
