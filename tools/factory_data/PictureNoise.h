#pragma once

#include <cstdint>

// Seeded noise for the procedural layer pictures: integer hashing only, so a
// picture comes out the same on every machine and every run.
namespace picture_noise {

// A value in [0, 1) for a lattice point.
float Hash(int x, int y, int seed);
// Smoothly interpolated lattice noise in [0, 1), one lattice cell per unit.
float Value(float x, float y, int seed);
// Octaves of value noise, each twice as fine and half as strong; in [0, 1).
float Fractal(float x, float y, int octaves, int seed);

}  // namespace picture_noise
