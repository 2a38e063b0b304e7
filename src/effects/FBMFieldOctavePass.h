#pragma once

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

// sum[i] += weight * (the octave at lattice position xs[i] + offset, unweighted,
// in the operations of NoiseField's UnitSample) for i = 0..count-1, where the
// positions do not decrease and the tables hold every column they reach.
void AddOctave(OctavePass const& pass, float const* xs, int count, float* sum);
void AddOctaveAvx2(OctavePass const& pass, float const* xs, int count, float* sum);
// The same from the lattice.
void AddOctave(OctavePass const& pass, OctaveLattice const& lattice, float const* xs, int count,
               float* sum);
void AddOctaveAvx2(OctavePass const& pass, OctaveLattice const& lattice, float const* xs, int count,
                   float* sum);
