#pragma once

// The recursion of LineFilter written once over a set of vector operations
// (Ops: a vector V of kWidth doubles). Included by one source per
// instruction set; everything here is private to the source that includes
// it and calls nothing that another source could share, so that no code
// built for one set is linked in for another.

#include <cstddef>

#include "imaging/RecursiveLines.h"

namespace {

template <class Ops, int Lanes>
struct RecursiveLinesKernel {
    using V = typename Ops::V;
    static constexpr int kWidth = Ops::kWidth;
    static constexpr int kVectors = Lanes / kWidth;
    static_assert(Lanes % Ops::kWidth == 0);

    // The lines are read and written a block of samples at a time: the
    // image's samples in a tight loop, which keeps many of its cache misses
    // in flight, and the recursion over the block while it is in cache.
    static constexpr int kBlock = 64;
    // Columns side by side meet a new image row, and page, at every sample,
    // which the hardware does not fetch ahead: samples are asked for this
    // many ahead, when a group's samples lie close enough together.
    static constexpr int kPrefetchDistance = 8;
    static constexpr std::ptrdiff_t kPrefetchSpan = 512;
    static constexpr std::ptrdiff_t kCacheLineFloats = 16;

    struct Constants {
        V gain, b0, b1, b2, b3;
    };

    static Constants Broadcast(RecursiveCoefficients const& c) {
        return {Ops::Set(c.gain), Ops::Set(c.b0), Ops::Set(c.b1), Ops::Set(c.b2), Ops::Set(c.b3)};
    }

    // One entry from its input x and the three entries before it in the
    // recursion's direction, in the scalar filter's order of operations.
    static V Step(Constants const& c, V x, V h1, V h2, V h3) {
        V const sum =
            Ops::Add(Ops::Add(Ops::Mul(c.b1, h1), Ops::Mul(c.b2, h2)), Ops::Mul(c.b3, h3));
        return Ops::Add(Ops::Mul(c.gain, x), Ops::Div(sum, c.b0));
    }

    static float* Sample(LineGroup const& lines, int r, int k) {
        return lines.base + r * lines.lineStep + k * lines.sampleStep;
    }

    static void Prefetch(LineGroup const& lines, int k) {
        std::ptrdiff_t const span = (lines.lanes - 1) * lines.lineStep;
        if (k < 0 || k >= lines.length || span > kPrefetchSpan) return;
        float const* first = Sample(lines, 0, k);
        for (std::ptrdiff_t offset = 0; offset <= span; offset += kCacheLineFloats) {
            __builtin_prefetch(first + offset);
        }
        __builtin_prefetch(first + span);
    }

    // Sample k of every lane into entry; lanes past the group's take 0.
    static void Read(LineGroup const& lines, int k, double* entry) {
        if (lines.lanes == Lanes) {
            for (int r = 0; r < Lanes; ++r) entry[r] = *Sample(lines, r, k);
            return;
        }
        for (int r = 0; r < Lanes; ++r) entry[r] = r < lines.lanes ? *Sample(lines, r, k) : 0.0;
    }

    static double* Entry(double* line, int i) {
        return line + static_cast<std::ptrdiff_t>(i) * Lanes;
    }

    struct History {
        V h1[kVectors], h2[kVectors], h3[kVectors];

        // Replaces entry's inputs by its results and moves the history on.
        void Step(Constants const& c, double* entry) {
            for (int v = 0; v < kVectors; ++v) {
                V const y = RecursiveLinesKernel::Step(c, Ops::Load(entry + v * kWidth), h1[v],
                                                       h2[v], h3[v]);
                Ops::Store(entry + v * kWidth, y);
                h3[v] = h2[v];
                h2[v] = h1[v];
                h1[v] = y;
            }
        }
    };

    // line takes the forward results from the first sample on: `length`
    // entries, then `margin` more.
    static void Forward(double* line, LineGroup const& lines, int margin, bool extendEdges,
                        RecursiveCoefficients const& coefficients) {
        Constants const c = Broadcast(coefficients);
        int const length = lines.length;
        // The steady state of the margin in front: the first sample
        // continued, or 0.
        Read(lines, 0, line);
        History history;
        for (int v = 0; v < kVectors; ++v) {
            history.h1[v] = extendEdges ? Ops::Load(line + v * kWidth) : Ops::Set(0.0);
            history.h2[v] = history.h1[v];
            history.h3[v] = history.h1[v];
        }
        for (int k0 = 0; k0 < length; k0 += kBlock) {
            int const k1 = length - k0 < kBlock ? length : k0 + kBlock;
            for (int k = k0; k < k1; ++k) {
                Prefetch(lines, k + kPrefetchDistance);
                Read(lines, k, Entry(line, k));
            }
            for (int k = k0; k < k1; ++k) history.Step(c, Entry(line, k));
        }
        for (int i = length; i < length + margin; ++i) {
            double* entry = Entry(line, i);
            if (extendEdges) {
                Read(lines, length - 1, entry);
            } else {
                for (int r = 0; r < Lanes; ++r) entry[r] = 0.0;
            }
        }
        for (int i = length; i < length + margin; ++i) history.Step(c, Entry(line, i));
    }

    // From the last three forward entries back to the first sample; the
    // first lanesDone lines take the results.
    static void Backward(double* line, LineGroup const& lines, int margin, int lanesDone,
                         RecursiveCoefficients const& coefficients) {
        Constants const c = Broadcast(coefficients);
        int const length = lines.length;
        int const end = length + margin;
        History history;
        for (int v = 0; v < kVectors; ++v) {
            history.h1[v] = Ops::Load(Entry(line, end - 3) + v * kWidth);
            history.h2[v] = Ops::Load(Entry(line, end - 2) + v * kWidth);
            history.h3[v] = Ops::Load(Entry(line, end - 1) + v * kWidth);
        }
        for (int j = end - 4; j >= length; --j) history.Step(c, Entry(line, j));
        for (int k1 = length; k1 > 0; k1 -= kBlock) {
            int const k0 = k1 < kBlock ? 0 : k1 - kBlock;
            for (int j = k1 - 1; j >= k0; --j) history.Step(c, Entry(line, j));
            for (int k = k0; k < k1; ++k) {
                // The block written next lies before this one.
                Prefetch(lines, k - kBlock);
                double const* entry = Entry(line, k);
                for (int r = 0; r < lanesDone; ++r) {
                    *Sample(lines, r, k) = static_cast<float>(entry[r]);
                }
            }
        }
    }
};

}  // namespace
