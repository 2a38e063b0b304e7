/*
 * Hash gives each lattice point a repeatable value, Value blends the four points around a
 * position, and Fractal sums Value at doubling frequencies. No state is kept, so equal arguments
 * give equal results.
 */
#include "PictureNoise.h"

#include <cmath>

namespace picture_noise {

namespace {

// Unsigned arithmetic lets the products wrap; signed overflow would be undefined.
std::uint32_t Mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float Smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

float Hash(int x, int y, int seed) {
    std::uint32_t const h = Mix(static_cast<std::uint32_t>(x) * 0x9e3779b1u ^
                                Mix(static_cast<std::uint32_t>(y) * 0x85ebca77u ^
                                    static_cast<std::uint32_t>(seed) * 0xc2b2ae3du));
    // A float holds the remaining 24 bits exactly, so the largest result, 16777215 / 16777216,
    // stays below 1.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

float Value(float x, float y, int seed) {
    // floor keeps negative positions continuous: -0.25 lies in cell -1 at fraction 0.75, where a
    // plain cast would give cell 0.
    float const fx = std::floor(x), fy = std::floor(y);
    int const ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float const tx = Smooth(x - fx), ty = Smooth(y - fy);
    float const top = Hash(ix, iy, seed) + (Hash(ix + 1, iy, seed) - Hash(ix, iy, seed)) * tx;
    float const bottom =
        Hash(ix, iy + 1, seed) + (Hash(ix + 1, iy + 1, seed) - Hash(ix, iy + 1, seed)) * tx;
    return top + (bottom - top) * ty;
}

float Fractal(float x, float y, int octaves, int seed) {
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += Value(x, y, seed + 101 * i) * weight;
        total += weight;
        x *= 2.0f;
        y *= 2.0f;
        weight *= 0.5f;
    }
    // Dividing by the summed weights keeps the range of Value; octaves must be at least 1, or this
    // is 0 / 0.
    return sum / total;
}

}  // namespace picture_noise
