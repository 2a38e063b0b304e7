/*
 * Fills a table of tone curves, prepares each one and compares the prepared output with
 * ToneCurve::Sample on awkward inputs. A case builds its curve first; PreparedToneCurve is then
 * constructed from the finished curve, and Inputs reads the same curve's control points to place
 * samples around them. The inputs go through Apply twice, as one long run and as short runs,
 * because the split must not change a value. Sample is the reference, so a change to its
 * arithmetic needs a matching change in the prepared curve.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "effects/PreparedToneCurve.h"
#include "effects/ToneCurve.h"
#include "imaging/ImageTestSupport.h"

// The prepared curve of a render against ToneCurve::Sample, bit for bit, on
// every channel of curves that reach each branch of the spline and the
// adjustments.
namespace {

using imaging_test::FloatBits;
using Channel = ToneCurve::enChannel;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Points are added to those already there. One at an input in use replaces its output: after a
// Reset, {1.0f, 0.5f} lowers the right end from 1 to 0.5.
void SetPoints(ToneCurve& curve, Channel channel,
               std::initializer_list<std::pair<float, float>> points) {
    for (auto const& [x, y] : points) curve.AddControlPoint(channel, x, {y});
}

void SetAdjustments(ToneCurve& curve, Channel channel, float contrast, float shadows,
                    float midtones, float highlights) {
    curve.SetContrast(channel, contrast);
    curve.SetShadows(channel, shadows);
    curve.SetMidtones(channel, midtones);
    curve.SetHighlights(channel, highlights);
}

struct CurveCase {
    char const* name;
    std::function<void(ToneCurve&)> build;  // on a curve without points
};

CurveCase const kCases[] = {
    {"Identity", [](ToneCurve& c) { c.Reset(ToneCurve::kAllChannels); }},
    {"PushedMaster",
     [](ToneCurve& c) {
         c.Reset(ToneCurve::kAllChannels);
         c.SetContrast(ToneCurve::kMaster, 0.4f / 3.0f);
     }},
    {"LoweredMasterThroughPoints",
     [](ToneCurve& c) {
         c.Reset(ToneCurve::kAllChannels);
         SetPoints(c, ToneCurve::kMaster, {{0.25f, 0.16f}, {0.5f, 0.5f}, {0.75f, 0.86f}});
         c.SetContrast(ToneCurve::kMaster, -0.6f);
         SetPoints(c, ToneCurve::kRed, {{1.0f, 0.5f}});  // a straight line, not the identity
     }},
    {"EveryChannelItsOwnCurveAndAdjustments",
     [](ToneCurve& c) {
         // The channels differ in points and in adjustments (two positive ones on red, the other
         // two on green, four negative on blue, four at full strength on master), so data taken
         // from the wrong channel shows up as a mismatch.
         c.Reset(ToneCurve::kAllChannels);
         SetPoints(c, ToneCurve::kRed, {{0.0f, 0.05f}, {0.5f, 0.66f}});
         SetAdjustments(c, ToneCurve::kRed, 0.3f, 0.25f, 0.0f, 0.0f);
         SetPoints(c, ToneCurve::kGreen, {{0.3f, 0.2f}, {0.7f, 0.8f}});
         SetAdjustments(c, ToneCurve::kGreen, 0.0f, 0.0f, 0.35f, 0.1f);
         SetPoints(c, ToneCurve::kBlue, {{0.0f, 0.1f}, {0.35f, 0.6f}, {0.7f, 0.92f}});
         SetAdjustments(c, ToneCurve::kBlue, -0.4f, -0.5f, -0.2f, -0.3f);
         SetPoints(c, ToneCurve::kMaster, {{0.0f, 0.08f}, {1.0f, 0.95f}});
         SetAdjustments(c, ToneCurve::kMaster, 1.0f, 1.0f, 1.0f, 1.0f);
     }},
    {"EndValuesBeyondTheUnitRange",
     [](ToneCurve& c) {
         // Without a Reset the end points are 0.1 and 0.9, not 0 and 1. Inputs outside them read
         // the end outputs -0.2 and 1.3, which feed values beyond the unit range into the
         // adjustments below.
         for (int channel = 0; channel < ToneCurve::kChannels; ++channel) {
             SetPoints(c, Channel(channel),
                       {{0.1f, -0.2f}, {0.2f, 1.0f}, {0.3f, 1.0f}, {0.9f, 1.3f}});
         }
         SetAdjustments(c, ToneCurve::kMaster, -0.5f, 0.0f, 0.0f, 0.0f);
         SetAdjustments(c, ToneCurve::kRed, 0.5f, 0.0f, 0.0f, 0.0f);
         SetAdjustments(c, ToneCurve::kGreen, 0.0f, -1.0f, -1.0f, 1.0f);
     }},
    {"ChannelsWithoutPointsOrWithOne",
     [](ToneCurve& c) {
         // No Reset here either: master and blue stay without points, while red and green have a
         // single one and so no spline segment.
         c.SetContrast(ToneCurve::kMaster, 0.5f);
         SetPoints(c, ToneCurve::kRed, {{0.4f, 0.7f}});
         SetPoints(c, ToneCurve::kGreen, {{0.6f, 1.2f}});
         SetAdjustments(c, ToneCurve::kGreen, -0.3f, 0.2f, 0.2f, 0.2f);
     }},
    {"AdjustmentsNotNumbersOrBarelyOn",
     [](ToneCurve& c) {
         c.Reset(ToneCurve::kAllChannels);
         SetPoints(c, ToneCurve::kMaster, {{0.0f, -0.5f}, {1.0f, 1.5f}});
         // NaN compares unequal to 0 but is neither above nor below it, so the order and form of
         // the comparisons matter. The 1e-7 values are tiny but not 0, and must still count as
         // set.
         c.SetContrast(ToneCurve::kMaster, kNaN);
         SetAdjustments(c, ToneCurve::kRed, 0.0f, kNaN, kNaN, kNaN);
         SetAdjustments(c, ToneCurve::kGreen, 1e-7f, 1e-7f, 1e-7f, 1e-7f);
         SetAdjustments(c, ToneCurve::kBlue, -1e-7f, -1e-7f, -1e-7f, -1e-7f);
     }},
    {"ManyPoints",
     [](ToneCurve& c) {
         for (int channel = 0; channel < ToneCurve::kChannels; ++channel) {
             for (int i = 0; i <= 24; ++i) {
                 float const x = i / 24.0f;
                 // The channel number shifts the sine, giving each channel its own 25 points. Some
                 // outputs leave the unit range: channel 0 ends at 1 + 0.1 * sin(9), about 1.04.
                 float const wiggle = 0.1f * std::sin(9.0f * x + static_cast<float>(channel));
                 c.AddControlPoint(Channel(channel), x, {x + wiggle});
             }
         }
         c.SetContrast(ToneCurve::kMaster, 0.2f);
         c.SetContrast(ToneCurve::kBlue, -0.2f);
     }},
    {"PointsAlmostOnTopOfEachOther",
     [](ToneCurve& c) {
         c.Reset(ToneCurve::kAllChannels);
         // The two inputs are adjacent floats, about 6e-8 apart, while the output rises by 0.7, so
         // the slope between them is over ten million.
         SetPoints(c, ToneCurve::kMaster, {{0.5f, 0.2f}, {std::nextafter(0.5f, 1.0f), 0.9f}});
         SetPoints(c, ToneCurve::kRed, {{0.25f, 0.3f}, {0.2500001f, 0.4f}, {0.2500002f, 0.1f}});
         c.SetShadows(ToneCurve::kRed, 0.5f);
     }},
};

// A dense grid over and beyond 0..1, every control point with its nearest
// neighbours, the middle where the adjustments change sides, signed zeros,
// huge values, infinities and NaN.
std::vector<float> Inputs(ToneCurve const& curve) {
    std::vector<float> inputs;
    // Steps of 0.00025 from -0.5 to 1.5.
    for (int i = 0; i <= 8000; ++i) inputs.push_back(-0.5f + static_cast<float>(i) / 4000.0f);
    std::vector<float> edges = {0.0f, 0.5f, 1.0f, 1e30f, kInf};
    for (int channel = 0; channel < ToneCurve::kChannels; ++channel) {
        for (auto const& point : curve.GetControlPoints(Channel(channel))) {
            edges.push_back(point.first);
        }
    }
    for (float e : edges) {
        // Negating 0.0f yields the negative zero, which only a bit comparison tells from the
        // positive one.
        for (float v : {e, -e}) {
            // From infinity, the step inwards gives the largest finite float and the step outwards
            // stays at infinity.
            inputs.insert(inputs.end(), {std::nextafter(v, -kInf), v, std::nextafter(v, kInf)});
        }
    }
    inputs.insert(inputs.end(), {kNaN, -kNaN, std::numeric_limits<float>::denorm_min()});
    return inputs;
}

TEST(PreparedToneCurve, GivesWhatSampleGivesToTheBit) {
    for (CurveCase const& c : kCases) {
        ToneCurve curve;
        c.build(curve);
        PreparedToneCurve const prepared(curve);
        std::vector<float> const inputs = Inputs(curve);
        for (int channel = 0; channel < ToneCurve::kChannels; ++channel) {
            Channel const ch = Channel(channel);
            std::vector<float> whole = inputs;
            // Apply overwrites its buffer, so both runs work on copies and `inputs` stays intact
            // for Sample.
            prepared.Apply({ch}, whole.data(), 1, static_cast<int>(whole.size()));
            // Short pieces take the path for the end of a row.
            std::vector<float> pieces = inputs;
            int const sizes[] = {1, 2, 3, 5, 7};
            for (std::size_t at = 0, k = 0; at < pieces.size(); ++k) {
                // The sizes repeat every 18 values; the minimum keeps the last piece inside the
                // buffer.
                int const n = std::min(sizes[k % 5], static_cast<int>(pieces.size() - at));
                prepared.Apply({ch}, pieces.data() + at, 1, n);
                at += n;
            }
            int mismatches = 0;
            // Stops at five mismatches per channel, so that a broken curve does not print
            // thousands of lines.
            for (std::size_t i = 0; i < inputs.size() && mismatches < 5; ++i) {
                float const expected = curve.Sample(ch, inputs[i]);
                // Comparing bits lets equal NaNs match and tells -0 from +0; == would do neither.
                if (FloatBits(whole[i]) != FloatBits(expected) ||
                    FloatBits(pieces[i]) != FloatBits(expected)) {
                    ++mismatches;
                    ADD_FAILURE() << c.name << ", channel " << channel << ": input " << inputs[i]
                                  << " gives " << whole[i] << " and " << pieces[i] << ", Sample "
                                  << expected;
                }
            }
        }
    }
}

}  // namespace
