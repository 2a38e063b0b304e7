#pragma once

#include "effects/FieldLattice.h"

// One octave of an FBMField added over a run of pixels of one row, from the
// lattice data of the columns the run crosses: the kernels behind
// FBMField::OctaveSumRow, shared with its tests.

// Per lattice column (index 0 is column `first`), the parts of the corner
// values on the row's lower (0) and upper (1) lattice lines that do not
// depend on the pixel: a = 0.5 v[h], b = v[h + 1], c = dy v[h + 2].
struct OctaveColumns {
    float const* a0;
    float const* b0;
    float const* c0;
    float const* a1;
    float const* b1;
    float const* c1;
    int first;
};

struct OctavePass {
    OctaveColumns columns;
    float offset;  // Added to the lattice positions.
    float weight;
    float fadeY;  // The row's fade.
    bool quintic;
};

// How far the column tables reach beyond the last column a run uses: the
// vector kernels read (and ignore) that much.
constexpr int kOctaveColumnsSlack = 16;

// The octave at lattice position x + offset, unweighted: NoiseField's
// UnitSample in the same operations.
inline float OctaveAt(OctavePass const& pass, float x) {
    float const v = x + pass.offset;
    int const i = FloorToInt(v);
    float const f = v - static_cast<float>(i);
    float const fu = v - static_cast<float>(i + 1);
    float const sx = pass.quintic ? QuinticFade(f) : CubicFade(f);
    float const sy = pass.fadeY;
    OctaveColumns const& c = pass.columns;
    int const l = i - c.first, r = l + 1;
    float const c00 = c.a0[l] + f * c.b0[l] + c.c0[l];
    float const c10 = c.a0[r] + fu * c.b0[r] + c.c0[r];
    float const c01 = c.a1[l] + f * c.b1[l] + c.c1[l];
    float const c11 = c.a1[r] + fu * c.b1[r] + c.c1[r];
    return c00 * ((1.0f - sx) * (1.0f - sy)) + c10 * (sx * (1.0f - sy)) +
           c01 * ((1.0f - sx) * sy) + c11 * (sx * sy);
}

// sum[i] += weight * OctaveAt(xs[i]) for i = 0..count-1, where the positions
// do not decrease and the tables hold every column they reach.
void AddOctave(OctavePass const& pass, float const* xs, int count, float* sum);
void AddOctaveAvx2(OctavePass const& pass, float const* xs, int count, float* sum);
