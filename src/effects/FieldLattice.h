#pragma once

#include <cstdint>

// The hashed lattice shared by the noise fields: a shuffled permutation of
// 0..size-1 and, shuffled by the same swaps, the same values modulo fold.
// size and fold are powers of two, so sampling masks instead of dividing.
void ShuffleLattice(int seed, int* permutation, int* folded, int size, int fold);

// The seed of a field that a look derives from its base seed; wraps instead of
// overflowing, so every stored seed gives a pattern.
inline int OffsetSeed(int seed, int offset) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) +
                                     static_cast<std::uint32_t>(offset));
}

// floor(v) as an int for |v| below 2^31, without the library call that
// std::floor costs on processors without a rounding instruction, and without a
// branch, so that loops over many positions vectorise.
inline int FloorToInt(float v) {
    int const i = static_cast<int>(v);
    return i - static_cast<int>(v < static_cast<float>(i));
}

// Cubic and quintic fades of a lattice fraction, in the exact evaluation order
// the looks are tuned to.
inline float CubicFade(float t) {
    return t * t * (3.0f - 2.0f * t);
}
inline float QuinticFade(float t) {
    return ((6.0f * t) * t + -15.0f * t + 10.0f) * (t * t * t);
}

// Clamp of a noise sum to [-a, a]; a value that is not a number stays as it is.
inline float ClampToAmplitude(float v, float a) {
    if (v < -a) return -a;
    return a < v ? a : v;
}
