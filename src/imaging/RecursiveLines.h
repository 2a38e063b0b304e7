#pragma once

#include <cstddef>
#include <memory>

#include "imaging/CpuFeatures.h"

// The recursive filter of Young and van Vliet: b0..b3 and the gain B of the
// third-order recursion for one sigma.
struct RecursiveCoefficients {
    double b0, b1, b2, b3, gain;
};

// How many lines a blur filters side by side: rows sixteen, enough to keep
// the divider busy; columns more, so that each visit to an image row reads
// whole cache lines.
constexpr int kRowLanes = 16;
constexpr int kColumnLanes = 32;

// Up to a filter's Lanes lines of `length` samples side by side in an image:
// sample k of line r lies at base[r × lineStep + k × sampleStep].
struct LineGroup {
    float* base;
    std::ptrdiff_t lineStep;
    std::ptrdiff_t sampleStep;
    int lanes;
    int length;
};

// Filters Lanes lines side by side: the lines are independent, so running
// them in lockstep lets the recursion fill the vector units and hide its
// latency while every line gets exactly the arithmetic of a line filtered
// alone. Entry i of lane r lives at [i × Lanes + r]. The forward recursion
// reads the lines, the backward one writes them.
template <int Lanes>
class LineFilter {
public:
    // avx2: whether the recursions built for AVX2 run (the same bits).
    LineFilter(int maxLength, int margin, RecursiveCoefficients const& c, bool extendEdges,
               bool avx2 = ProcessorHasAvx2());

    // The forward recursion over the group's lines and the margin behind
    // them, from the steady state of the margin in front (the first sample
    // continued, or 0).
    void Forward(LineGroup const& lines);
    // The backward recursion from the last three forward entries; the first
    // lanesDone lines take their results.
    void Backward(LineGroup const& lines, int lanesDone);

private:
    int margin;
    RecursiveCoefficients c;
    bool extendEdges;
    bool avx2;
    // The forward results from the first sample to the end of the margin behind.
    std::unique_ptr<double[]> line;
};

// The filter's recursions built for processors with AVX2.
template <int Lanes>
void ForwardAvx2(double* line, LineGroup const& lines, int margin, bool extendEdges,
                 RecursiveCoefficients const& c);
template <int Lanes>
void BackwardAvx2(double* line, LineGroup const& lines, int margin, int lanesDone,
                  RecursiveCoefficients const& c);
