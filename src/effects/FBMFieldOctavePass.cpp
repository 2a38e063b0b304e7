#include "effects/FBMFieldOctavePass.h"

void FillHashCornerParts(float const* values, HashCornerParts* parts) {
    for (int h = 0; h < kCornerHashes; ++h) {
        parts[h][0] = 0.5f * values[h];
        parts[h][1] = values[h + 1];
        parts[h][2] = values[h + 2];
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
