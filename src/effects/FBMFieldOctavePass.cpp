#include "effects/FBMFieldOctavePass.h"

#include "effects/FieldLattice.h"
#include "effects/NoiseField.h"

namespace {

// Where the position x + offset falls in its lattice column, and the fade.
struct OctaveColumnPosition {
    int column;
    float fraction, fromUpper, fade;
};
OctaveColumnPosition ColumnPosition(OctavePass const& pass, float x) {
    float const v = x + pass.offset;
    int const i = FloorToInt(v);
    float const f = v - static_cast<float>(i);
    return {i, f, v - static_cast<float>(i + 1), pass.quintic ? QuinticFade(f) : CubicFade(f)};
}

// The corners blended as NoiseField blends them.
float BlendCorners(float c00, float c10, float c01, float c11, float sx, float sy) {
    return c00 * ((1.0f - sx) * (1.0f - sy)) + c10 * (sx * (1.0f - sy)) + c01 * ((1.0f - sx) * sy) +
           c11 * (sx * sy);
}

// The octave at lattice position x + offset, unweighted: NoiseField's
// UnitSample in the same operations.
float OctaveAt(OctavePass const& pass, float x) {
    OctaveColumnPosition const p = ColumnPosition(pass, x);
    OctaveColumns const& c = pass.columns;
    int const l = p.column - c.first, r = l + 1;
    float const f = p.fraction, fu = p.fromUpper;
    return BlendCorners(c.a0[l] + f * c.b0[l] + c.c0[l], c.a0[r] + fu * c.b0[r] + c.c0[r],
                        c.a1[l] + f * c.b1[l] + c.c1[l], c.a1[r] + fu * c.b1[r] + c.c1[r], p.fade,
                        pass.fadeY);
}

// The same from the lattice, the columns of the pass unused.
float OctaveAt(OctavePass const& pass, OctaveLattice const& lattice, float x) {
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

}  // namespace

void FillHashCornerParts(float const* values, HashCornerParts* parts) {
    for (int h = 0; h < kCornerHashes; ++h) {
        // At the offset 1, which leaves the last part as it is: the kernels
        // scale it by the row's offset.
        auto const p = NoiseField<float>::PartsOf(values, h, 1.0f);
        parts[h][0] = p.a;
        parts[h][1] = p.b;
        parts[h][2] = p.c;
        parts[h][3] = 0.0f;
    }
}

void AddOctave(OctavePass const& pass, float const* xs, int count, float* sum) {
    for (int i = 0; i < count; ++i) sum[i] += pass.weight * OctaveAt(pass, xs[i]);
}

void AddOctave(OctavePass const& pass, OctaveLattice const& lattice, float const* xs, int count,
               float* sum) {
    for (int i = 0; i < count; ++i) sum[i] += pass.weight * OctaveAt(pass, lattice, xs[i]);
}
