#pragma once

#include "imaging/Vector2.h"

// The octaves of a fractal noise sum: how many, the weight of each (summing to
// 1.33) and the fixed lattice offset that decorrelates them.
struct OctaveWeights {
    static constexpr int kMaxOctaves = 5;

    int count = 0;
    float weights[kMaxOctaves] = {};
    Vector2<float> offsets[kMaxOctaves];
    float persistence = 0.0f;

    // Each octave weighs persistence times the one before. A requested count of
    // 0 or less keeps the octaves down to the first whose share falls below 3 %.
    OctaveWeights(float persistence, int requestedCount);
};
