/*
 * Checks that the vector forms of the hue conversions give the same bits as the scalar ones. Each
 * test builds a list of colours around the branch edges and a list of prior output colours, and
 * hands both to ExpectLanesAsScalar. That helper lays them out as planes, runs the SSE2 form and,
 * where the processor allows, the AVX2 form, then repeats each case with the scalar function.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "ZkColorUtilLanesRows.h"
#include "imaging/CpuFeatures.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/ZkColorUtil.h"

namespace {

using LaneColour = std::array<float, 3>;

// Steps through neighbouring floats by adding to the bit pattern, so a positive step moves away
// from zero for either sign. One step down from 0.0f gives all bits set, a NaN. -0.0f must not be
// stepped down, as the integer would overflow.
float StepUlps(float v, int ulps) {
    return std::bit_cast<float>(std::bit_cast<std::int32_t>(v) + ulps);
}

// Values at the conversions' branch edges, outside 0..1 and not numbers.
std::vector<float> LaneEdgeValues() {
    float const inf = std::numeric_limits<float>::infinity();
    std::vector<float> v = {0.0f,
                            -0.0f,
                            1.0f,
                            -1.0f,
                            0.5f,
                            0.25f,
                            2.0f,
                            -0.5f,
                            1e30f,
                            -1e30f,
                            inf,
                            -inf,
                            std::numeric_limits<float>::quiet_NaN(),
                            1e-40f,
                            0.3f,
                            0.7f};
    // 1.0f itself is already in the list, so only its neighbours are added here; kNotAbove follows
    // after the loop.
    for (float edge : {ZkColorUtil::lanes::kNotAbove, 1.0f}) {
        for (int ulps : {-1, 1}) v.push_back(StepUlps(edge, ulps));
    }
    v.push_back(ZkColorUtil::lanes::kNotAbove);
    return v;
}

// Runs the lane forms of every width on the cases (padded to whole vectors
// with the first case) and compares every lane's bits with the scalar form.
void ExpectLanesAsScalar(std::vector<LaneColour> const& in, std::vector<LaneColour> const& before,
                         LanesRow sse2, LanesRow avx2,
                         void (*scalar)(float const*, float const*, float const*, float*, float*,
                                        float*),
                         char const* what) {
    std::vector<std::pair<LanesRow, char const*>> forms = {{sse2, "SSE2"}};
    // The AVX2 form may only run where the processor has it; elsewhere the test covers SSE2 alone.
    if (ProcessorHasAvx2()) forms.emplace_back(avx2, "AVX2");
    // Rounds up to a multiple of 8, which the row functions require: 9297 cases become 9304.
    std::size_t const count = (in.size() + 7) & ~std::size_t{7};
    for (auto const& [form, width] : forms) {
        // One buffer holds six planes: three of input, then three of output. The output planes
        // start with the prior colours, so a lane that should be skipped can be seen to keep them.
        std::vector<float> planes(6 * count);
        for (std::size_t i = 0; i < count; ++i) {
            // Padding repeats case 0, so `in` must not be empty; the padded lanes are not
            // compared.
            std::size_t const from = i < in.size() ? i : 0;
            for (int c = 0; c < 3; ++c) {
                planes[c * count + i] = in[from][c];
                planes[(3 + c) * count + i] = before[from][c];
            }
        }
        float const* const inPlanes[3] = {&planes[0], &planes[count], &planes[2 * count]};
        float* const outPlanes[3] = {&planes[3 * count], &planes[4 * count], &planes[5 * count]};
        form(inPlanes, outPlanes, static_cast<int>(count));
        for (std::size_t i = 0; i < in.size(); ++i) {
            // Starts from the same prior colour as the lanes, because the scalar form may leave it
            // unwritten too.
            LaneColour expected = before[i];
            LaneColour const& x = in[i];
            scalar(&x[0], &x[1], &x[2], &expected[0], &expected[1], &expected[2]);
            for (int c = 0; c < 3; ++c) {
                // Comparing bits tells -0.0 from 0.0 and lets equal NaNs match, which a float
                // comparison would not.
                ASSERT_EQ(imaging_test::FloatBits(outPlanes[c][i]),
                          imaging_test::FloatBits(expected[c]))
                    << what << " " << width << " (" << x[0] << ", " << x[1] << ", " << x[2]
                    << ") channel " << c;
            }
        }
    }
}

TEST(ZkColorUtilLanes, RGBtoHSBGivesTheScalarBitsOnEveryEdge) {
    std::vector<float> const values = LaneEdgeValues();
    std::vector<LaneColour> in;
    for (float r : values) {
        for (float g : values) {
            for (float b : values) in.push_back({r, g, b});
        }
    }
    // Channel spreads either side of the 1e-7 threshold, and near-grays.
    for (float base : {0.0f, 0.5f, 1.0f}) {
        for (int ulps : {-1, 0, 1}) {
            // At base 0 the spread is exactly d. At 0.5 and 1 the sum rounds to the coarser float
            // steps there, so the spread can differ from d.
            float const d = StepUlps(ZkColorUtil::lanes::kAbove, ulps);
            in.push_back({base + d, base, base});
            in.push_back({base, base + d, base});
            in.push_back({base, base, base + d});
            in.push_back({StepUlps(base, ulps), base, base});
        }
    }
    std::vector<LaneColour> const before(in.size(), LaneColour{7.0f, 8.0f, 9.0f});
    ExpectLanesAsScalar(in, before, RGBtoHSBRow<Sse2Lanes>, RGBtoHSBRowAvx2,
                        ZkColorUtil::RGBtoHSB<float>, "RGBtoHSB");
}

// Hues at and beside every sector edge, 1, -1/6 and the wrap, with
// saturations and brightnesses inside and outside 0..1; lanes the scalar form
// leaves unwritten must keep their colour.
TEST(ZkColorUtilLanes, HSBtoRGBGivesTheScalarBitsAndLeavesWhatItSkips) {
    std::vector<float> hues = LaneEdgeValues();
    for (int k = -1; k <= 6; ++k) {
        // Divided as double and rounded once, which gives the float nearest to k / 6. For k = 0
        // the downward steps yield NaNs.
        float const edge = static_cast<float>(k / 6.0);
        for (int ulps = -2; ulps <= 2; ++ulps) hues.push_back(StepUlps(edge, ulps));
    }
    std::vector<float> const levels = {0.0f, -0.0f, 1.0f, 0.5f,
                                       0.3f, -0.2f, 1.5f, std::numeric_limits<float>::quiet_NaN()};
    std::vector<LaneColour> in, before;
    for (float h : hues) {
        for (float s : levels) {
            for (float v : levels) {
                in.push_back({h, s, v});
                // The first channel cycles through seven values, so neighbouring lanes differ and
                // one that kept another lane's colour would be noticed.
                before.push_back({0.1f * static_cast<float>(in.size() % 7), 0.25f, -3.0f});
            }
        }
    }
    ExpectLanesAsScalar(in, before, HSBtoRGBRow<Sse2Lanes>, HSBtoRGBRowAvx2,
                        ZkColorUtil::HSBtoRGB<float>, "HSBtoRGB");
}

}  // namespace
