#include "imaging/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "imaging/ParallelFor.h"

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

// Up to kLanes lines of `length` samples side by side in an image: sample k of
// line r lies at base[r × lineStep + k × sampleStep].
struct LineGroup {
    float* base;
    std::ptrdiff_t lineStep;
    std::ptrdiff_t sampleStep;
    int lanes;
    int length;

    float& Sample(int r, int k) const { return base[r * lineStep + k * sampleStep]; }

    // Columns side by side meet a new image row, and page, at every k, which
    // the hardware does not fetch ahead: ask for sample k of every lane early.
    void Prefetch(int k) const {
        std::ptrdiff_t const span = (lanes - 1) * lineStep;
        if (k >= length || span > kPrefetchSpan) return;
        float const* first = &Sample(0, k);
        for (std::ptrdiff_t offset = 0; offset <= span; offset += kCacheLineFloats) {
            __builtin_prefetch(first + offset);
        }
        __builtin_prefetch(first + span);
    }

    static constexpr std::ptrdiff_t kCacheLineFloats = 16;
    static constexpr std::ptrdiff_t kPrefetchSpan = 512;
    static constexpr int kPrefetchDistance = 8;
};

// Filters kLanes lines side by side: the lines are independent, so running
// them in lockstep lets the recursion fill the vector units and hide its
// latency while every line gets exactly the arithmetic of a line filtered
// alone. Entry i of lane r lives at [i * kLanes + r]. One buffer holds the
// forward results and then, in their place, the backward ones: every thread
// keeps one while it blurs.
template <int Lanes>
class LineFilter {
public:
    static constexpr int kLanes = Lanes;

    LineFilter(int maxLength, int margin, RecursiveCoefficients const& c, bool extendEdges)
        : margin(margin),
          c(c),
          extendEdges(extendEdges),
          // Run clears what each group uses: the buffer starts uncleared.
          line(new double[static_cast<std::size_t>(maxLength + 2 * margin) * kLanes]) {}

    void Run(LineGroup const& lines) {
        int const length = lines.length;
        int const end = length + 2 * margin;
        std::fill_n(line.get(), static_cast<std::ptrdiff_t>(end) * kLanes, 0.0);
        // Sample k of all lanes at once: neighbouring lines share cache lines and pages.
        for (int k = 0; k < length; ++k) {
            lines.Prefetch(k + LineGroup::kPrefetchDistance);
            double* entry = &line[At(margin + k, 0)];
            for (int r = 0; r < lines.lanes; ++r) entry[r] = lines.Sample(r, k);
        }
        if (extendEdges) {
            for (int i = 0; i < margin; ++i) {
                std::copy_n(&line[At(margin, 0)], kLanes, &line[At(i, 0)]);
                std::copy_n(&line[At(margin + length - 1, 0)], kLanes,
                            &line[At(margin + length + i, 0)]);
            }
        }
        Recurse(end);
    }

    double Output(int lane, int k) const { return line[At(margin + k, lane)]; }

private:
    static std::size_t At(int i, int lane) {
        return static_cast<std::size_t>(i) * kLanes + static_cast<std::size_t>(lane);
    }

    // Forward recursion in place from the steady state of the leading margin,
    // then backward in place from the last three entries: each entry's
    // forward value is read before its backward one takes its place.
    void Recurse(int end) {
        double* f = line.get();
        // Local copies: the compiler need not fear that the stores change them.
        double const gain = c.gain, b0 = c.b0, b1 = c.b1, b2 = c.b2, b3 = c.b3;
        for (int i = margin; i < end; ++i) {
            double* now = f + At(i, 0);
            for (int r = 0; r < kLanes; ++r) {
                now[r] = gain * now[r] + (b1 * now[r - kLanes] + b2 * now[r - 2 * kLanes] +
                                          b3 * now[r - 3 * kLanes]) /
                                             b0;
            }
        }
        for (int j = end - 4; j >= margin; --j) {
            double* now = f + At(j, 0);
            for (int r = 0; r < kLanes; ++r) {
                now[r] = gain * now[r] + (b1 * now[r + kLanes] + b2 * now[r + 2 * kLanes] +
                                          b3 * now[r + 3 * kLanes]) /
                                             b0;
            }
        }
    }

    int margin;
    RecursiveCoefficients c;
    bool extendEdges;
    std::unique_ptr<double[]> line;
};

// One pass over `count` lines of `length` samples: line n starts at
// base + n × lineStep, its samples follow at sampleStep. Lines are filtered
// ahead in groups; each line is then written only once poll(n) has reported
// progress and tested for a cancel, so a cancel leaves exactly the lines whose
// turn came, as if they had been filtered one by one.
template <int Lanes, class Poll>
void FilterLines(float* base, int count, std::ptrdiff_t lineStep, int length,
                 std::ptrdiff_t sampleStep, LineFilter<Lanes>& filter, Poll poll) {
    for (int first = 0; first < count; first += Lanes) {
        int const lanes = std::min(Lanes, count - first);
        LineGroup const lines{base + first * lineStep, lineStep, sampleStep, lanes, length};
        filter.Run(lines);
        auto write = [&](int lanesDone) {
            for (int k = 0; k < length; ++k) {
                lines.Prefetch(k + LineGroup::kPrefetchDistance);
                for (int r = 0; r < lanesDone; ++r) {
                    lines.Sample(r, k) = static_cast<float>(filter.Output(r, k));
                }
            }
        };
        int polled = 0;
        try {
            for (; polled < lanes; ++polled) poll(first + polled);
        } catch (...) {
            write(polled);
            throw;
        }
        write(lanes);
    }
}

// Line groups of one pass over every channel, cut into chunks that run in
// parallel; each chunk filters its groups with a filter of its own. Progress
// counts finished lines over the pass, under a lock so that it only grows.
template <int Lanes>
void ParallelPass(Image<float>& image, bool rows, int length, int margin,
                  RecursiveCoefficients const& coefficients, bool extendEdges, AbortTester& tester,
                  ProgressUpdateSink* sink, double from, double to, int threads) {
    int const channels = image.organization.totalChannels;
    int const lines = rows ? image.Bounds().Height() : image.Bounds().Width();
    std::ptrdiff_t const lineStep = rows ? image.rowStep : image.pixelStep;
    std::ptrdiff_t const sampleStep = rows ? image.pixelStep : image.rowStep;
    int const groups = (lines + Lanes - 1) / Lanes;
    // Chunks start at no cost, as fine row bands do: as many a thread.
    int const chunkGroups = std::max(1, groups * channels / (threads * kFineRowBandsPerThread));
    int const chunksPerChannel = (groups + chunkGroups - 1) / chunkGroups;
    std::mutex mutex;
    long done = 0;
    long const total = static_cast<long>(lines) * channels;
    ParallelFor(chunksPerChannel * channels, threads, [&](int chunk) {
        int const c = chunk / chunksPerChannel;
        int const firstLine = (chunk % chunksPerChannel) * chunkGroups * Lanes;
        int const count = std::min(lines - firstLine, chunkGroups * Lanes);
        LineFilter<Lanes> filter(length, margin, coefficients, extendEdges);
        FilterLines(image.Data() + c + firstLine * lineStep, count, lineStep, length, sampleStep,
                    filter, [&](int) {
                        if (sink) {
                            std::lock_guard lock(mutex);
                            ++done;
                            sink->Update(from + (static_cast<double>(done) / total) * (to - from));
                        }
                        tester.TestThrow();
                    });
    });
}

ZkResult RecursiveBlur(Image<float>& image, double sigma, AbortTester& tester, bool extendEdges,
                       ProgressUpdateSink* sink, double from, double to, int threads) {
    IntRect const& b = image.Bounds();
    int const width = b.Width();
    int const height = b.Height();
    if (width <= 3 || height <= 3) return kZkSuccess;

    int const margin = MarginLength(sigma, extendEdges);
    RecursiveCoefficients const coefficients = CoefficientsFor(sigma);
    if (threads > 1) {
        // Every line gets the same arithmetic as below; only the order of the
        // lines and of the channels' passes differs.
        double const middle = (from + to) / 2.0;
        ParallelPass<8>(image, true, width, margin, coefficients, extendEdges, tester, sink, from,
                        middle, threads);
        ParallelPass<32>(image, false, height, margin, coefficients, extendEdges, tester, sink,
                         middle, to, threads);
        return kZkSuccess;
    }
    // Rows stream well a few at a time; columns are taken many side by side so
    // that each visit to an image row reads whole cache lines.
    LineFilter<8> rowFilter(width, margin, coefficients, extendEdges);
    LineFilter<32> columnFilter(height, margin, coefficients, extendEdges);
    int const channels = image.organization.totalChannels;
    for (int c = 0; c < channels; ++c) {
        double const start = from + (static_cast<double>(c) / channels) * (to - from);
        double const end = from + (static_cast<double>(c + 1) / channels) * (to - from);
        double const middle = (start + end) / 2.0;
        auto poll = [&](double first, double last, int done, int count) {
            if (sink) sink->Update(first + (static_cast<double>(done) / count) * (last - first));
            tester.TestThrow();
        };
        FilterLines(image.Data() + c, height, image.rowStep, width, image.pixelStep, rowFilter,
                    [&](int row) { poll(start, middle, row, height); });
        FilterLines(image.Data() + c, width, image.pixelStep, height, image.rowStep, columnFilter,
                    [&](int column) { poll(middle, end, column, width); });
    }
    return kZkSuccess;
}

}  // namespace

template <class T>
ZkResult GaussianBlur(Image<T>& image, double sigma, AbortTester& tester, bool extendEdges,
                      ProgressUpdateSink* sink, double from, double to, int threads) {
    if (sigma < 0.01) return kZkSuccess;
    if (sigma < kRecursiveBlurFrom) {
        GaussianBlurSimple<T> kernel;
        kernel.sigma = sigma;
        kernel.falloff = 1.0 / (2.0 * sigma * sigma);
        kernel.PerformBlur(image, tester, extendEdges, sink, from, to);
        return kZkSuccess;
    }
    return RecursiveBlur(image, sigma, tester, extendEdges, sink, from, to, threads);
}

template ZkResult GaussianBlur(Image<float>&, double, AbortTester&, bool, ProgressUpdateSink*,
                               double, double, int);
