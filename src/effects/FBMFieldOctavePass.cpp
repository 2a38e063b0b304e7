#include "effects/FBMFieldOctavePass.h"

void AddOctave(OctavePass const& pass, float const* xs, int count, float* sum) {
    for (int i = 0; i < count; ++i) sum[i] += pass.weight * OctaveAt(pass, xs[i]);
}

void AddOctave(OctavePass const& pass, OctaveLattice const& lattice, float const* xs, int count,
               float* sum) {
    for (int i = 0; i < count; ++i) sum[i] += pass.weight * OctaveAt(pass, lattice, xs[i]);
}
