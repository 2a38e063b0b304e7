#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "imaging/GaussianBlur.h"
#include "imaging/NumericHelpers.h"

namespace {

// Index of image coordinate v for a scratch coordinate beyond the edges:
// mirrored so that the first row or column is repeated and the last is not.
int MirroredIndex(int v, int low, int high) {
    int m = low + Positive_iMod(v - low, 2 * (high - low) - 1);
    if (m > high - 1) m = 2 * high - 2 - m;
    return m;
}

// The image surrounded by its mirror image, or by zeros.
template <class T>
void FillScratch(Image<T>& scratch, Image<T> const& image, bool extendEdges) {
    IntRect const& s = scratch.Bounds();
    IntRect const& b = image.Bounds();
    if (!extendEdges) {
        for (int y = s.top; y < s.bottom; ++y) {
            std::fill_n(scratch.At(s.left, y),
                        static_cast<std::size_t>(s.Width()) * scratch.pixelStep, T(0));
        }
        scratch.buffer.CopyFrom(b, image.buffer);
        return;
    }
    std::vector<int> columns;
    for (int x = s.left; x < s.right; ++x) columns.push_back(MirroredIndex(x, b.left, b.right));
    for (int y = s.top; y < s.bottom; ++y) {
        int const row = MirroredIndex(y, b.top, b.bottom);
        T* out = scratch.At(s.left, y);
        for (int column : columns) {
            std::copy_n(image.At(column, row), image.pixelStep, out);
            out += scratch.pixelStep;
        }
    }
}

}  // namespace

template <class T>
bool GaussianBlurSimple<T>::PerformBlur(Image<T>& image, AbortTester& tester, bool extendEdges,
                                        ProgressUpdateSink* sink, double from, double to) {
    IntRect const& b = image.Bounds();
    // An empty image has no column to walk, and no pixel for its mirrored border.
    if (b.IsEmpty()) return false;
    Image<T> scratch(image.organization, b.Expanded(radius));
    FillScratch(scratch, image, extendEdges);

    std::vector<double> weights(static_cast<std::size_t>(weightCount));
    double sum = 0.0;
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            double& w = weights[static_cast<std::size_t>(j * size + i)];
            w = std::exp(-((radius - i) * (radius - i) + (radius - j) * (radius - j)) * falloff);
            sum += w;
        }
    }
    double const normaliser = 1.0 / sum;
    for (double& w : weights) w *= normaliser;

    // Columns go in groups: the cancel tests and reports of a group's columns
    // come first, in the order of a column-by-column walk; then the columns
    // that passed are blurred together, row by row, each window sum in its own
    // accumulator so that neighbouring pixels run in lockstep. A cancel thus
    // leaves exactly the columns whose turn came.
    constexpr int kGroup = 16;
    int const step = image.pixelStep;
    int const height = b.Height();
    std::vector<double> sums(static_cast<std::size_t>(kGroup) * step);
    PixelOrganization const& layout = image.organization;
    double const total = static_cast<double>(b.Width()) * height;
    double visited = 0.0;
    for (int x0 = b.left; x0 < b.right; x0 += kGroup) {
        int const group = std::min(kGroup, b.right - x0);
        int columns = 0;
        bool cancelled = false;
        for (; columns < group; ++columns) {
            cancelled = tester.Test();
            if (cancelled) break;
            visited += height;
            if (sink) sink->Update(from + (visited / total) * (to - from));
        }
        std::size_t const samples = static_cast<std::size_t>(columns) * step;
        for (int y = b.top; y < b.bottom && columns > 0; ++y) {
            std::fill(sums.begin(), sums.end(), 0.0);
            for (int j = 0; j < size; ++j) {
                T const* window = scratch.At(x0 - radius, y - radius + j);
                for (int i = 0; i < size; ++i) {
                    double const w = weights[static_cast<std::size_t>(j * size + i)];
                    T const* in = window + i * step;
                    for (std::size_t k = 0; k < samples; ++k) sums[k] += in[k] * w;
                }
            }
            T* pixel = image.At(x0, y);
            T const* original = scratch.At(x0, y);
            double const* sum = sums.data();
            for (int dx = 0; dx < columns; ++dx, pixel += step, original += step, sum += step) {
                if (layout.hasAlpha && original[layout.AlphaIndex()] == T(0)) continue;
                for (int c = 0; c < layout.colorChannels; ++c) {
                    pixel[layout.ColorIndex(c)] = static_cast<T>(sum[layout.ColorIndex(c)]);
                }
            }
        }
        if (cancelled) return true;
    }
    return false;
}

template class GaussianBlurSimple<float>;
