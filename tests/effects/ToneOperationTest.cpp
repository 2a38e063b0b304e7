#include <gtest/gtest.h>

#include <vector>

#include "effects/EffectRender.h"
#include "effects/FilmRenderValues.h"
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

}  // namespace
