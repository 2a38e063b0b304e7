#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "imaging/ZkColorUtil.h"
#include "imaging/ZkColorUtilLanes.h"

namespace {

using LaneColour = std::array<float, 3>;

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
    for (float edge : {ZkColorUtil::lanes::kNotAbove, 1.0f}) {
        for (int ulps : {-1, 1}) v.push_back(StepUlps(edge, ulps));
    }
    v.push_back(ZkColorUtil::lanes::kNotAbove);
    return v;
}

std::uint32_t LaneBits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

// Runs the four-lane form on the cases four at a time (the last group padded
// with its first case) and compares every lane's bits with the scalar form.
template <class Vector>
void ExpectLanesAsScalar(std::vector<LaneColour> const& in, std::vector<LaneColour> const& before,
                         Vector vector,
                         void (*scalar)(float const*, float const*, float const*, float*, float*,
                                        float*),
                         char const* what) {
    for (std::size_t first = 0; first < in.size(); first += 4) {
        alignas(16) float lanes[6][4];
        for (int lane = 0; lane < 4; ++lane) {
            std::size_t const i = first + lane < in.size() ? first + lane : first;
            for (int c = 0; c < 3; ++c) {
                lanes[c][lane] = in[i][c];
                lanes[3 + c][lane] = before[i][c];
            }
        }
        __m128 out[3] = {_mm_load_ps(lanes[3]), _mm_load_ps(lanes[4]), _mm_load_ps(lanes[5])};
        vector(_mm_load_ps(lanes[0]), _mm_load_ps(lanes[1]), _mm_load_ps(lanes[2]), out[0], out[1],
               out[2]);
        for (int lane = 0; lane < 4 && first + lane < in.size(); ++lane) {
            LaneColour expected = before[first + lane];
            LaneColour const& x = in[first + lane];
            scalar(&x[0], &x[1], &x[2], &expected[0], &expected[1], &expected[2]);
            for (int c = 0; c < 3; ++c) {
                alignas(16) float got[4];
                _mm_store_ps(got, out[c]);
                ASSERT_EQ(LaneBits(got[lane]), LaneBits(expected[c]))
                    << what << " (" << x[0] << ", " << x[1] << ", " << x[2] << ") channel " << c;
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
            float const d = StepUlps(ZkColorUtil::lanes::kAbove, ulps);
            in.push_back({base + d, base, base});
            in.push_back({base, base + d, base});
            in.push_back({base, base, base + d});
            in.push_back({StepUlps(base, ulps), base, base});
        }
    }
    std::vector<LaneColour> const before(in.size(), LaneColour{7.0f, 8.0f, 9.0f});
    ExpectLanesAsScalar(
        in, before,
        [](__m128 r, __m128 g, __m128 b, __m128& h, __m128& s, __m128& v) {
            ZkColorUtil::RGBtoHSB<Sse2Lanes>(r, g, b, h, s, v);
        },
        ZkColorUtil::RGBtoHSB<float>, "RGBtoHSB");
}

// Hues at and beside every sector edge, 1, -1/6 and the wrap, with
// saturations and brightnesses inside and outside 0..1; lanes the scalar form
// leaves unwritten must keep their colour.
TEST(ZkColorUtilLanes, HSBtoRGBGivesTheScalarBitsAndLeavesWhatItSkips) {
    std::vector<float> hues = LaneEdgeValues();
    for (int k = -1; k <= 6; ++k) {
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
                before.push_back({0.1f * static_cast<float>(in.size() % 7), 0.25f, -3.0f});
            }
        }
    }
    ExpectLanesAsScalar(
        in, before,
        [](__m128 h, __m128 s, __m128 v, __m128& r, __m128& g, __m128& b) {
            ZkColorUtil::HSBtoRGB<Sse2Lanes>(h, s, v, r, g, b);
        },
        ZkColorUtil::HSBtoRGB<float>, "HSBtoRGB");
}

}  // namespace
