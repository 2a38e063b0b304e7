#include "imaging/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// The recursive filter of Young and van Vliet: b0..b3 and the gain B of the
// third-order recursion for one sigma.
struct RecursiveCoefficients {
    double b0, b1, b2, b3, gain;
};

RecursiveCoefficients CoefficientsFor(double sigma) {
    double const q = sigma >= 2.5 ? 0.98711 * sigma - 0.9633
                                  : 3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891 * sigma);
    double const q2 = q * q;
    double const q3 = q2 * q;
    RecursiveCoefficients c;
    c.b0 = 1.57825 + 2.44413 * q + 1.4281 * q2 + 0.422205 * q3;
    c.b1 = 2.44413 * q + 2.85619 * q2 + 1.26661 * q3;
    c.b2 = -(1.4281 * q2 + 1.26661 * q3);
    c.b3 = 0.422205 * q3;
    c.gain = 1.0 - (c.b1 + c.b2 + c.b3) / c.b0;
    return c;
}

// Samples of margin in front of and behind every line, long enough for the
// recursion to settle.
int MarginLength(double sigma, bool extendEdges) {
    if (extendEdges) {
        int const k = static_cast<int>(std::floor(6.0 * sigma + 0.5));
        return k > 9 ? k : 10;
    }
    int const k = static_cast<int>(std::floor(3.0 * sigma + 0.5));
    return k > 2 ? k : 3;
}

// Filters kLanes lines side by side: the lines are independent, so running
// them in lockstep lets the recursion fill the vector units and hide its
// latency while every line gets exactly the arithmetic of a line filtered
// alone. Entry i of lane r lives at [i * kLanes + r].
class LineFilter {
public:
    static constexpr int kLanes = 8;

    LineFilter(int maxLength, int margin, RecursiveCoefficients const& c, bool extendEdges)
        : margin(margin),
          c(c),
          extendEdges(extendEdges),
          forward(static_cast<std::size_t>(maxLength + 2 * margin) * kLanes),
          output(forward.size()) {}

    // Filters `lanes` lines of `length` samples; sample(r, k) reads sample k of line r.
    template <class Sample>
    void Run(int length, int lanes, Sample sample) {
        int const end = length + 2 * margin;
        std::fill(forward.begin(), forward.begin() + static_cast<std::ptrdiff_t>(end) * kLanes,
                  0.0);
        for (int r = 0; r < lanes; ++r) {
            double const before = extendEdges ? sample(r, 0) : 0.0;
            double const after = extendEdges ? sample(r, length - 1) : 0.0;
            for (int i = 0; i < margin; ++i) {
                forward[At(i, r)] = before;
                forward[At(margin + length + i, r)] = after;
            }
            for (int k = 0; k < length; ++k) forward[At(margin + k, r)] = sample(r, k);
        }
        Recurse(end);
    }

    double Output(int lane, int k) const { return output[At(margin + k, lane)]; }

private:
    static std::size_t At(int i, int lane) {
        return static_cast<std::size_t>(i) * kLanes + static_cast<std::size_t>(lane);
    }

    // Forward recursion in place from the steady state of the leading margin,
    // then backward from the last three entries.
    void Recurse(int end) {
        double* f = forward.data();
        double* o = output.data();
        for (int i = margin; i < end; ++i) {
            double* now = f + At(i, 0);
            for (int r = 0; r < kLanes; ++r) {
                now[r] = c.gain * now[r] + (c.b1 * now[r - kLanes] + c.b2 * now[r - 2 * kLanes] +
                                            c.b3 * now[r - 3 * kLanes]) /
                                               c.b0;
            }
        }
        std::copy(f + At(end - 3, 0), f + At(end, 0), o + At(end - 3, 0));
        for (int j = end - 4; j >= margin; --j) {
            double const* in = f + At(j, 0);
            double* now = o + At(j, 0);
            for (int r = 0; r < kLanes; ++r) {
                now[r] = c.gain * in[r] + (c.b1 * now[r + kLanes] + c.b2 * now[r + 2 * kLanes] +
                                           c.b3 * now[r + 3 * kLanes]) /
                                              c.b0;
            }
        }
    }

    int margin;
    RecursiveCoefficients c;
    bool extendEdges;
    std::vector<double> forward;
    std::vector<double> output;
};

// One pass over `count` lines of `length` samples: line n starts at
// base + n × lineStep, its samples follow at sampleStep. Lines are filtered
// ahead in groups, then written back in order, each after poll(n) has
// reported progress and tested for a cancel, so what is written before a
// cancel is exactly the lines whose turn came.
template <class Poll>
void FilterLines(float* base, int count, std::ptrdiff_t lineStep, int length,
                 std::ptrdiff_t sampleStep, LineFilter& filter, Poll poll) {
    for (int first = 0; first < count; first += LineFilter::kLanes) {
        int const lanes = std::min(LineFilter::kLanes, count - first);
        float* group = base + first * lineStep;
        filter.Run(length, lanes,
                   [&](int r, int k) { return group[r * lineStep + k * sampleStep]; });
        for (int r = 0; r < lanes; ++r) {
            poll(first + r);
            float* line = group + r * lineStep;
            for (int k = 0; k < length; ++k) {
                line[k * sampleStep] = static_cast<float>(filter.Output(r, k));
            }
        }
    }
}

ZkResult RecursiveBlur(Image<float>& image, double sigma, AbortTester& tester, bool extendEdges,
                       ProgressUpdateSink* sink, double from, double to) {
    IntRect const& b = image.Bounds();
    int const width = b.Width();
    int const height = b.Height();
    if (width <= 3 || height <= 3) return kZkSuccess;

    int const margin = MarginLength(sigma, extendEdges);
    LineFilter filter(std::max(width, height), margin, CoefficientsFor(sigma), extendEdges);
    int const channels = image.organization.totalChannels;
    for (int c = 0; c < channels; ++c) {
        double const start = from + (static_cast<double>(c) / channels) * (to - from);
        double const end = from + (static_cast<double>(c + 1) / channels) * (to - from);
        double const middle = (start + end) / 2.0;
        auto poll = [&](double first, double last, int done, int count) {
            if (sink) sink->Update(first + (static_cast<double>(done) / count) * (last - first));
            tester.TestThrow();
        };
        FilterLines(image.Data() + c, height, image.rowStep, width, image.pixelStep, filter,
                    [&](int row) { poll(start, middle, row, height); });
        FilterLines(image.Data() + c, width, image.pixelStep, height, image.rowStep, filter,
                    [&](int column) { poll(middle, end, column, width); });
    }
    return kZkSuccess;
}

}  // namespace

template <class T>
ZkResult GaussianBlur(Image<T>& image, double sigma, AbortTester& tester, bool extendEdges,
                      ProgressUpdateSink* sink, double from, double to) {
    if (sigma < 0.01) return kZkSuccess;
    if (sigma < 0.5) {
        GaussianBlurSimple<T> kernel;
        kernel.sigma = sigma;
        kernel.falloff = 1.0 / (2.0 * sigma * sigma);
        kernel.PerformBlur(image, tester, extendEdges, sink, from, to);
        return kZkSuccess;
    }
    return RecursiveBlur(image, sigma, tester, extendEdges, sink, from, to);
}

template ZkResult GaussianBlur(Image<float>&, double, AbortTester&, bool, ProgressUpdateSink*,
                               double, double);
