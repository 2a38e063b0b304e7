#include "effects/OctaveWeights.h"

#include <algorithm>

namespace {

// Decorrelates the octaves; in lattice units, added after the frequency scaling.
constexpr Vector2<float> kOctaveOffsets[OctaveWeights::kMaxOctaves] = {
    {0.0f, 0.0f}, {23.1f, 32.3f}, {57.5f, 69.2f}, {117.4f, 138.6f}, {202.2f, 277.7f}};

constexpr float kWeightSum = 1.33f;
constexpr float kSmallestShare = 0.03f;

}  // namespace

OctaveWeights::OctaveWeights(float q, int requestedCount) : persistence(q) {
    float const q2 = q * q;
    float const q3 = q2 * q;
    float const q4 = q3 * q;
    float const sum = q + 1.0f + q2 + q3 + q4;
    float provisional[kMaxOctaves] = {1.0f / sum, q, q2, q3, q4};

    // Shares are normalised up to the first that is too small to be worth an
    // octave; the ones after it are never used in the automatic count.
    int automaticCount = kMaxOctaves;
    for (int k = 0; k < kMaxOctaves; ++k) {
        if (k > 0) provisional[k] /= sum;
        if (provisional[k] < kSmallestShare) {
            automaticCount = k;
            break;
        }
    }
    count = requestedCount >= 1 ? std::min(requestedCount, kMaxOctaves) : automaticCount;

    float total = 0.0f;
    for (int k = 0; k < count; ++k) total += provisional[k];
    for (int k = 0; k < kMaxOctaves; ++k) {
        offsets[k] = kOctaveOffsets[k];
        weights[k] = k < count ? provisional[k] / total * kWeightSum : 0.0f;
    }
}
