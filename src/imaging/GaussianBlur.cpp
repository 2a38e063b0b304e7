/*
 * Blurs an image in place with a Gaussian, choosing by sigma between no work, a small direct
 * kernel and a recursive filter that runs along whole lines. The recursive route derives its
 * coefficients and margin from sigma, filters the rows of a channel, then its columns, reading the
 * rows' results from the same buffer. With several threads, the row pass covers all channels
 * before the column pass begins, and each chunk owns its line filter. The same line routine also
 * serves images processed as bands and strips, where the caller orders the passes and supplies the
 * filters. Cancels in the recursive route travel as exceptions thrown by the tester.
 */
#include "imaging/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "imaging/BandsProgress.h"
#include "imaging/NumericHelpers.h"
#include "imaging/ParallelFor.h"
#include "imaging/RecursiveLines.h"

namespace {

RecursiveCoefficients CoefficientsFor(double sigma) {
    // The square root is real only for sigma up to about 3.72, so larger sigmas need the linear
    // branch. The two do not meet exactly: at 2.5 the linear one gives about 1.504, while the
    // other tends to about 1.598.
    double const q = sigma >= 2.5 ? 0.98711 * sigma - 0.9633
                                  : 3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891 * sigma);
    double const q2 = q * q;
    double const q3 = q2 * q;
    RecursiveCoefficients c;
    c.b0 = 1.57825 + 2.44413 * q + 1.4281 * q2 + 0.422205 * q3;
    c.b1 = 2.44413 * q + 2.85619 * q2 + 1.26661 * q3;
    c.b2 = -(1.4281 * q2 + 1.26661 * q3);
    c.b3 = 0.422205 * q3;
    // Chosen so that a constant line keeps its value: the share of the new sample and the shares
    // of the three earlier results add up to 1. Changing any b without this would brighten or
    // darken the image.
    c.gain = 1.0 - (c.b1 + c.b2 + c.b3) / c.b0;
    return c;
}

// Samples of margin in front of and behind every line, long enough for the
// recursion to settle.
int MarginLength(double sigma, bool extendEdges) {
    if (extendEdges) {
        // Rounded to the nearest whole, with 10 as the floor: sigma 1 gives 6 and so 10, sigma 2
        // gives 12.
        int const k = static_cast<int>(std::floor(6.0 * sigma + 0.5));
        return k > 9 ? k : 10;
    }
    // Half as long as with extended edges and at least 3: sigma 0.5 rounds to 2 and is raised to
    // 3, sigma 2 gives 6.
    int const k = static_cast<int>(std::floor(3.0 * sigma + 0.5));
    return k > 2 ? k : 3;
}

// One pass over `count` lines of `length` samples: line n starts at
// base + n × lineStep, its samples follow at sampleStep. Lines are filtered
// ahead in groups; each line is then written only once poll(n) has reported
// progress and tested for a cancel, so a cancel leaves exactly the lines whose
// turn came, as if they had been filtered one by one.
template <int Lanes, class Poll>
void FilterLines(float* base, int count, std::ptrdiff_t lineStep, int length,
                 std::ptrdiff_t sampleStep, LineFilter<Lanes>& filter, Poll poll) {
    for (int first = 0; first < count; first += Lanes) {
        // The last group may be short: 10 lines at 4 lanes go as 4, 4 and 2.
        int const lanes = std::min(Lanes, count - first);
        LineGroup const lines{base + first * lineStep, lineStep, sampleStep, lanes, length};
        filter.Forward(lines);
        int polled = 0;
        try {
            for (; polled < lanes; ++polled) poll(first + polled);
        } catch (...) {
            // If the poll of the third line throws, polled is 2, so the two lines before it are
            // written and the rest of the group keeps its old samples. The exception then goes on
            // to the caller.
            filter.Backward(lines, polled);
            throw;
        }
        filter.Backward(lines, lanes);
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
    // Rounded up, so a channel's last chunk may hold fewer groups. Chunks never span two channels.
    int const chunksPerChannel = (groups + chunkGroups - 1) / chunkGroups;
    BandsProgress progress(sink, from, to, static_cast<long>(lines) * channels);
    ParallelFor(chunksPerChannel * channels, threads, [&](int chunk) {
        int const c = chunk / chunksPerChannel;
        int const firstLine = (chunk % chunksPerChannel) * chunkGroups * Lanes;
        int const count = std::min(lines - firstLine, chunkGroups * Lanes);
        // Made inside the chunk because the filter holds working lines that two threads must not
        // share.
        LineFilter<Lanes> filter(length, margin, coefficients, extendEdges);
        FilterLines(image.Data() + c + firstLine * lineStep, count, lineStep, length, sampleStep,
                    filter, [&](int) {
                        progress.Done(1);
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
        // The rows of all channels take the first half of the progress range, the columns the
        // second. The column pass reads what this one wrote, so the two cannot overlap.
        ParallelPass<kRowLanes>(image, true, width, margin, coefficients, extendEdges, tester, sink,
                                from, middle, threads);
        ParallelPass<kColumnLanes>(image, false, height, margin, coefficients, extendEdges, tester,
                                   sink, middle, to, threads);
        return kZkSuccess;
    }
    LineFilter<kRowLanes> rowFilter(width, margin, coefficients, extendEdges);
    LineFilter<kColumnLanes> columnFilter(height, margin, coefficients, extendEdges);
    int const channels = image.organization.totalChannels;
    for (int c = 0; c < channels; ++c) {
        // Each channel gets an equal share of the range, halved between its passes: of three
        // channels over 0 to 1, the second runs from 1/3 to 2/3 and turns to columns at 1/2.
        double const start = from + (static_cast<double>(c) / channels) * (to - from);
        double const end = from + (static_cast<double>(c + 1) / channels) * (to - from);
        double const middle = (start + end) / 2.0;
        auto poll = [&](double first, double last, int done, int count) {
            // done is the index of the line about to be written, so a pass starts by reporting
            // exactly first and its final report is one line short of last.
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

int GaussianBlurReach(double sigma) {
    // Written as a negated comparison so that a NaN sigma also gives 0.
    if (!(sigma >= 0.01)) return 0;
    if (sigma < kRecursiveBlurFrom) return 2;
    // Sigma 2 gives 36. The cap keeps a huge sigma within int.
    return CeilingAtMost(16.0 * sigma + 4.0, 1 << 30);
}

std::size_t GaussianBlurThreadBytes(IntRect const& bounds, double sigma, bool extendEdges) {
    if (!(sigma >= kRecursiveBlurFrom) || bounds.IsEmpty()) return 0;
    std::size_t const margin = static_cast<std::size_t>(MarginLength(sigma, extendEdges));
    auto const lines = [margin](int length, int lanes) {
        // Widened before multiplying, so that long lines do not overflow int. The filter works in
        // double, hence 8 bytes a sample where the image has 4.
        return (static_cast<std::size_t>(length) + margin) * static_cast<std::size_t>(lanes) *
               sizeof(double);
    };
    // On one thread a filter of each serves every line.
    return lines(bounds.Width(), kRowLanes) + lines(bounds.Height(), kColumnLanes);
}

template <class T>
ZkResult GaussianBlur(Image<T>& image, double sigma, AbortTester& tester, bool extendEdges,
                      ProgressUpdateSink* sink, double from, double to, int threads) {
    if (sigma < 0.01) return kZkSuccess;
    if (sigma < kRecursiveBlurFrom) {
        GaussianBlurSimple<T> kernel;
        kernel.sigma = sigma;
        // PerformBlur reads falloff, not sigma, for its weights, so it must be set first. Sigma
        // 0.4 gives 3.125, and a direct neighbour weighs exp(-3.125), about 0.044 of the centre
        // before normalising.
        kernel.falloff = 1.0 / (2.0 * sigma * sigma);
        kernel.PerformBlur(image, tester, extendEdges, sink, from, to);
        return kZkSuccess;
    }
    return RecursiveBlur(image, sigma, tester, extendEdges, sink, from, to, threads);
}

RecursiveBlurPasses::RecursiveBlurPasses(double sigma, bool extendEdges, IntRect const& whole)
    : whole(whole), extendEdges(extendEdges), sigma(sigma) {
    // Decided by the whole image, not by the piece at hand: a band only 2 rows high is still
    // filtered when the image is large enough.
    filters = sigma >= kRecursiveBlurFrom && whole.Width() > 3 && whole.Height() > 3;
    margin = MarginLength(sigma, extendEdges);
}

std::unique_ptr<RecursiveBlurPasses::RowLines> RecursiveBlurPasses::MakeRowLines() const {
    // Sized for the whole width, since a band's rows run the full width. The filter is working
    // memory, so each thread needs its own.
    return std::make_unique<RowLines>(whole.Width(), margin, CoefficientsFor(sigma), extendEdges);
}

std::unique_ptr<RecursiveBlurPasses::ColumnLines> RecursiveBlurPasses::MakeColumnLines() const {
    return std::make_unique<ColumnLines>(whole.Height(), margin, CoefficientsFor(sigma),
                                         extendEdges);
}

void RecursiveBlurPasses::Rows(Image<float>& band, RowLines& lines,
                               AbortTester const& tester) const {
    if (!filters) return;
    IntRect const& b = band.Bounds();
    for (int c = 0; c < band.organization.totalChannels; ++c) {
        // The band's width must equal the whole image's, because lines was built for that length;
        // its height is free. A cancel leaves the rows already polled filtered.
        FilterLines(band.Data() + c, b.Height(), band.rowStep, b.Width(), band.pixelStep, lines,
                    [&](int) { tester.TestThrow(); });
    }
}

void RecursiveBlurPasses::Columns(Image<float>& strip, ColumnLines& lines,
                                  AbortTester const& tester) const {
    if (!filters) return;
    IntRect const& b = strip.Bounds();
    for (int c = 0; c < strip.organization.totalChannels; ++c) {
        // To match GaussianBlur, the strip must hold samples that have already been through Rows
        // over their full height, as each column draws on all rows.
        FilterLines(strip.Data() + c, b.Width(), strip.pixelStep, b.Height(), strip.rowStep, lines,
                    [&](int) { tester.TestThrow(); });
    }
}

std::size_t RecursiveBlurPasses::RowLinesBytes() const {
    if (!filters) return 0;
    // The row term of GaussianBlurThreadBytes, split off for a thread that works on one pass only.
    return (static_cast<std::size_t>(whole.Width()) + margin) * kRowLanes * sizeof(double);
}

std::size_t RecursiveBlurPasses::ColumnLinesBytes() const {
    if (!filters) return 0;
    return (static_cast<std::size_t>(whole.Height()) + margin) * kColumnLanes * sizeof(double);
}

// The template's body is visible only in this source file, so callers elsewhere link against this
// instance.
template ZkResult GaussianBlur(Image<float>&, double, AbortTester&, bool, ProgressUpdateSink*,
                               double, double, int);
