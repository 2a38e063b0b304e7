#pragma once

#include <cstddef>
#include <memory>

#include "imaging/AbortTester.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"
#include "imaging/RecursiveLines.h"
#include "imaging/ZkResult.h"

// The direct 5 x 5 Gaussian kernel that serves sigmas from 0.01 to below 0.5.
// Only the float instance exists.
template <class T>
class GaussianBlurSimple {
public:
    double sigma = 0.0;
    int radius = 2;
    int size = 5;
    int weightCount = 25;
    double falloff = 0.0;  // 1 / (2 sigma^2)

    // Blurs the colour samples of every pixel whose alpha is not 0; alpha is
    // kept. Polls tester.Test() before each column and stops there when it
    // answers true: the result is then true and only the finished columns are
    // blurred. Progress goes to sink (may be null) after each column.
    bool PerformBlur(Image<T>& image, AbortTester& tester, bool extendEdges,
                     ProgressUpdateSink* sink, double from, double to);
};

// The sigma from which GaussianBlur uses the recursive filter; below it, the
// direct kernel, which keeps alpha and the colours of transparent pixels.
constexpr double kRecursiveBlurFrom = 0.5;

// How far GaussianBlur of this sigma carries a change: 0 below 0.01, 2 for
// the direct kernel; the recursive filter runs over whole lines, where a
// change decays by about e every 0.7 sigma and is below the last bit of the
// float results within 16 sigma. Pixels farther than this from where an
// image is cut blur alike in either part, but not to the last bit: the
// double-precision sums, started elsewhere, round apart, which now and then
// tips a result's last bits (up to 3.6e-7 has been seen on a photo).
int GaussianBlurReach(double sigma);

// What each thread blurring an image of these bounds holds beside it at
// most: the recursive filter's lines, as long as the image's rows and
// columns and its margin (0 below kRecursiveBlurFrom: the direct kernel
// works on a copy of the image).
std::size_t GaussianBlurThreadBytes(IntRect const& bounds, double sigma, bool extendEdges);

// Blurs the whole image in place with a Gaussian of the given sigma, every
// channel alike: nothing below 0.01, the direct kernel below 0.5, above that
// the recursive filter of Young and van Vliet (images of 3 pixels or fewer
// across are left unchanged). extendEdges continues the image beyond its
// edges; otherwise everything beyond them counts as 0. The recursive filter
// calls tester.TestThrow() per row and column, so a cancel leaves as
// RenderAbortException. Returns kZkSuccess. With threads above 1 the
// recursive filter's lines run on up to that many threads, each line with
// the same arithmetic, and tester must answer from any thread. Only the float
// instance exists.
template <class T>
ZkResult GaussianBlur(Image<T>& image, double sigma, AbortTester& tester, bool extendEdges,
                      ProgressUpdateSink* sink, double from, double to, int threads = 1);

// The recursive filter of GaussianBlur on an image of `whole`'s bounds in its
// two passes apart, for an image held a band of rows or a strip of columns at
// a time: every line gets the arithmetic the whole image's blur gives it.
class RecursiveBlurPasses {
public:
    RecursiveBlurPasses(double sigma, bool extendEdges, IntRect const& whole);

    // Whether GaussianBlur blurs such an image with the recursive filter
    // (nothing where it is 3 pixels across or fewer); a sigma below
    // kRecursiveBlurFrom and from 0.01 takes the direct kernel, which these
    // passes do not give.
    bool Filters() const { return filters; }
    // The filter's lines a thread works a pass with, made once for all the
    // bands or strips it takes; only where the passes filter.
    using RowLines = LineFilter<kRowLanes>;
    using ColumnLines = LineFilter<kColumnLanes>;
    std::unique_ptr<RowLines> MakeRowLines() const;
    std::unique_ptr<ColumnLines> MakeColumnLines() const;
    // The pass along the rows of `band` (as wide as the whole image) and the
    // one down the columns of `strip` (as tall), every channel; a cancel
    // leaves as RenderAbortException.
    void Rows(Image<float>& band, RowLines& lines, AbortTester const& tester) const;
    void Columns(Image<float>& strip, ColumnLines& lines, AbortTester const& tester) const;
    // What a thread working a pass holds beside its band or strip: the
    // filter's lines.
    std::size_t RowLinesBytes() const;
    std::size_t ColumnLinesBytes() const;

private:
    IntRect whole;
    bool extendEdges;
    bool filters = false;
    int margin = 0;
    double sigma;
};
