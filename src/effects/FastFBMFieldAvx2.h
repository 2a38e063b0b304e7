#pragma once

// One octave of a FastFBMField<float> as the AVX2 kernel reads it: plain data,
// so that the kernel shares no inline code with the rest of the program.
struct FieldOctave {
    float scale;
    float offsetX, offsetY;
    float scaledAmplitude, weight;
    int latticeMask;
    int const* permutation;
    int const* folded;
    float const* gradients;
};

// The most positions the kernel takes at once.
constexpr int kFieldOctaveChunk = 256;

// The least and greatest of some positions; not a number where one is.
struct FieldBounds {
    float lowX, highX, lowY, highY;
};

// The bounds of count positions, a multiple of 8. Only where ProcessorHasAvx2().
FieldBounds PositionBoundsAvx2(float const* px, float const* py, int count);

// sum[i] += octave(px[i] * scale + offsetX, py[i] * scale + offsetY) *
// scaledAmplitude * weight for i < count, bit for bit as FastFBMField<float>
// computes it; count is a multiple of 8 and at most kFieldOctaveChunk, and
// the positions lie within the bounds. Only where ProcessorHasAvx2().
void AddFieldOctaveAvx2(FieldOctave const& octave, FieldBounds const& bounds, float const* px,
                        float const* py, int count, float* sum);

// The positions of a chunk being sampled: in lattice units, their sums so far,
// their floors and where their results go.
struct FieldPositions {
    float* px;
    float* py;
    float* sum;
    float* floor;
    int* slot;
};

// Moves the first count positions whose sums plus reach are not below their
// floors to the front, in order, and returns how many there are. Only the
// first count entries are read, but the arrays have room for a whole vector
// of eight past count. Only where ProcessorHasAvx2().
int KeepUnsettledAvx2(FieldPositions const& positions, int count, float reach);
