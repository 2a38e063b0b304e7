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

// sum[i] += octave(px[i] * scale + offsetX, py[i] * scale + offsetY) *
// scaledAmplitude * weight for i < count, bit for bit as FastFBMField<float>
// computes it; count is a multiple of 8 and at most kFieldOctaveChunk. Only
// where ProcessorHasAvx2().
void AddFieldOctaveAvx2(FieldOctave const& octave, float const* px, float const* py, int count,
                        float* sum);
