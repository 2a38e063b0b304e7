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

// The parts of the corner value of each hash h of a field's values v that
// are the same everywhere, a whole vector each: 0.5 v[h], v[h + 1], v[h + 2].
using HashCornerParts = float[4];
constexpr int kCornerHashes = 256;
void FillHashCornerParts(float const* values, HashCornerParts* parts);

// The lattice itself, for octaves whose cells are below a pixel, where tables
// of their columns do not pay: y0 and y1 are the row's masked lattice lines,
// fy and fuy its offsets from them. Not for tiling fields.
struct OctaveLattice {
    static constexpr int kMask = 4095;  // The lattice size less one.
    int const* permutation;
    int const* folded;
    HashCornerParts const* corners;  // kCornerHashes of them, 16-byte aligned
    int y0, y1;
    float fy, fuy;
};

// How far the column tables reach beyond the last column a run uses: the
// vector kernels read (and ignore) that much.
constexpr int kOctaveColumnsSlack = 32;

// Where the position x + offset falls in its lattice column, and the fade.
struct OctaveColumnPosition {
    int column;
    float fraction, fromUpper, fade;
};
inline OctaveColumnPosition ColumnPosition(OctavePass const& pass, float x) {
    float const v = x + pass.offset;
    int const i = FloorToInt(v);
    float const f = v - static_cast<float>(i);
    return {i, f, v - static_cast<float>(i + 1), pass.quintic ? QuinticFade(f) : CubicFade(f)};
}

// The corners blended as NoiseField blends them.
inline float BlendCorners(float c00, float c10, float c01, float c11, float sx, float sy) {
    return c00 * ((1.0f - sx) * (1.0f - sy)) + c10 * (sx * (1.0f - sy)) + c01 * ((1.0f - sx) * sy) +
           c11 * (sx * sy);
}

// The octave at lattice position x + offset, unweighted: NoiseField's
// UnitSample in the same operations.
inline float OctaveAt(OctavePass const& pass, float x) {
    OctaveColumnPosition const p = ColumnPosition(pass, x);
    OctaveColumns const& c = pass.columns;
    int const l = p.column - c.first, r = l + 1;
    float const f = p.fraction, fu = p.fromUpper;
    return BlendCorners(c.a0[l] + f * c.b0[l] + c.c0[l], c.a0[r] + fu * c.b0[r] + c.c0[r],
                        c.a1[l] + f * c.b1[l] + c.c1[l], c.a1[r] + fu * c.b1[r] + c.c1[r], p.fade,
                        pass.fadeY);
}

// The same from the lattice, the columns of the pass unused.
inline float OctaveAt(OctavePass const& pass, OctaveLattice const& lattice, float x) {
    OctaveColumnPosition const p = ColumnPosition(pass, x);
    int const mask = OctaveLattice::kMask;
    int const a = lattice.permutation[p.column & mask];
    int const b = lattice.permutation[(p.column + 1) & mask];
    auto corner = [&](int y, int hash, float dx, float dy) {
        float const* const c = lattice.corners[lattice.folded[y ^ hash]];
        return c[0] + dx * c[1] + dy * c[2];
    };
    return BlendCorners(corner(lattice.y0, a, p.fraction, lattice.fy),
                        corner(lattice.y0, b, p.fromUpper, lattice.fy),
                        corner(lattice.y1, a, p.fraction, lattice.fuy),
                        corner(lattice.y1, b, p.fromUpper, lattice.fuy), p.fade, pass.fadeY);
}

// sum[i] += weight * OctaveAt(xs[i]) for i = 0..count-1, where the positions
// do not decrease and the tables hold every column they reach.
void AddOctave(OctavePass const& pass, float const* xs, int count, float* sum);
void AddOctaveAvx2(OctavePass const& pass, float const* xs, int count, float* sum);
// The same from the lattice.
void AddOctave(OctavePass const& pass, OctaveLattice const& lattice, float const* xs, int count,
               float* sum);
void AddOctaveAvx2(OctavePass const& pass, OctaveLattice const& lattice, float const* xs, int count,
                   float* sum);
