/*
 * Resizes one whole image into another, choosing the method separately for growing and shrinking
 * axes. ScaleImage compares the sizes and either copies, stretches both axes in one pass, or hands
 * over to the one-axis functions, which in turn copy, shrink or stretch. When both axes change and
 * one of them shrinks, two one-axis passes run through an intermediate image, each taking half of
 * the progress range. Abort and failure codes travel back up unchanged, and a failed first pass
 * means the second does not start.
 */
#include "imaging/ScaleImageAbortable.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>

#include "imaging/SampleRange.h"
#include "imaging/Vector2.h"
#include "imaging/ZkInterpolate.h"

namespace ZkImageUtils {

namespace {

// Source pixels per destination pixel with corner-aligned mapping; a
// destination one pixel long (or empty) takes half a pixel.
double AxisStep(int sourceLength, int destinationLength) {
    // Also keeps the division below from having a zero divisor. The value has no effect on the
    // position of the single pixel, whose offset is 0, but it does set the window width when
    // shrinking.
    if (destinationLength <= 1) return 0.5;
    // Counting gaps instead of pixels makes both ends meet: 5 source pixels to 3 gives 4 / 2 = 2,
    // so the destination pixels fall on source pixels 0, 2 and 4.
    return static_cast<double>(sourceLength - 1) / (destinationLength - 1);
}

template <class T>
T StoredShrinkValue(double v) {
    // Floats are stored unrounded and unlimited. Integer samples round half up and are capped
    // before the cast, because converting an out-of-range double to an integer type is undefined:
    // 254.6 becomes 255.1 and is stored as 255.
    if constexpr (std::is_same_v<T, float>) {
        return static_cast<float>(v);
    } else {
        v += 0.5;
        if (v < 0) return 0;
        return static_cast<T>(std::min(v, static_cast<double>(FullScale<T>())));
    }
}

// Same size: dst pixel (x, y) takes src pixel (x, y) shifted by the offset
// between the two images. When the one-axis members are handed images whose
// other dimension differs, pixels with no source pixel are left as they are.
template <class T>
void TranslatingCopy(Image<T> const& src, Image<T>& dst, ProgressUpdateSink* sink, double from,
                     double to) {
    IntRect const& sb = src.Bounds();
    IntRect const& db = dst.Bounds();
    int const channels = dst.organization.totalChannels;
    typename Image<T>::LeftToRightTopToBottomIterator it(dst);
    for (it.Start(sink, from, to); it.Iterating(); it++) {
        // The iterator gives absolute destination coordinates, so the destination origin is taken
        // off and the source origin added. With the source at left 10 and the destination at left
        // 100, pixel 103 reads source pixel 13.
        int const x = sb.left + it.x - db.left, y = sb.top + it.y - db.top;
        if (x >= sb.right || y >= sb.bottom) continue;
        T const* in = src.At(x, y);
        std::copy(in, in + channels, it.pixel.values);
    }
}

}  // namespace

template <class T>
ZkResult ScaleImage(Image<T> const& src, Image<T>& dst, AbortTester* tester,
                    ProgressUpdateSink* sink, double from, double to) {
    IntRect const& sb = src.Bounds();
    IntRect const& db = dst.Bounds();
    int const sw = sb.Width(), sh = sb.Height(), dw = db.Width(), dh = db.Height();
    if (sw == dw && sh == dh) {
        TranslatingCopy(src, dst, sink, from, to);
        return kZkSuccess;
    }
    // Equal sizes are already dealt with, so here at least one axis grows and neither shrinks.
    // Past this line at least one axis shrinks, which is what the two one-axis tests below rely
    // on.
    if (sw <= dw && sh <= dh) return StretchImage(src, dst, tester, sink, from, to);
    if (sw == dw) return ScaleImageVertical(src, dst, tester, sink, from, to);
    if (sh == dh) return ScaleImageHorizontal(src, dst, tester, sink, from, to);

    // Both axes change and at least one shrinks. The axis that grows is
    // stretched first; when both shrink the height goes first.
    bool const verticalFirst = sw > dw;
    // The intermediate image has its final size on the axis done first and the source's size on
    // the other, so each pass sees equal sizes across its own axis. Going from 100 × 50 to 40 ×
    // 80, the height is done first and the middle image is 100 × 80.
    IntRect const middle = verticalFirst ? IntRect{sb.left, db.top, sb.right, db.bottom}
                                         : IntRect{db.left, sb.top, db.right, sb.bottom};
    double const mid = from + (to - from) * 0.5;
    try {
        Image<T> intermediate(src.organization, middle);
        ZkResult const first =
            verticalFirst ? ScaleImageVertical(src, intermediate, tester, sink, from, mid)
                          : ScaleImageHorizontal(src, intermediate, tester, sink, from, mid);
        // The first pass writes to the intermediate image alone, so on a cancel here dst is still
        // untouched.
        if (first != kZkSuccess) return first;
        return verticalFirst ? ScaleImageHorizontal(intermediate, dst, tester, sink, mid, to)
                             : ScaleImageVertical(intermediate, dst, tester, sink, mid, to);
    } catch (std::bad_alloc const&) {
        return kZkOutOfMemory;
    }
}

template <class T>
ZkResult ScaleImageHorizontal(Image<T> const& src, Image<T>& dst, AbortTester* tester,
                              ProgressUpdateSink* sink, double from, double to) {
    int const sw = src.Bounds().Width(), dw = dst.Bounds().Width();
    if (sw == dw) {
        TranslatingCopy(src, dst, sink, from, to);
        return kZkSuccess;
    }
    if (sw > dw) return ShrinkImageInOneDimension(src, dst, true, tester, sink, from, to);
    // StretchImage samples along both axes, but with equal heights the vertical step is 1 and the
    // sample positions fall on whole source rows, so only the width is interpolated.
    return StretchImage(src, dst, tester, sink, from, to);
}

template <class T>
ZkResult ScaleImageVertical(Image<T> const& src, Image<T>& dst, AbortTester* tester,
                            ProgressUpdateSink* sink, double from, double to) {
    int const sh = src.Bounds().Height(), dh = dst.Bounds().Height();
    if (sh == dh) {
        TranslatingCopy(src, dst, sink, from, to);
        return kZkSuccess;
    }
    if (sh > dh) return ShrinkImageInOneDimension(src, dst, false, tester, sink, from, to);
    // With equal widths the horizontal step is 1, so the sample positions fall on whole source
    // columns and no blending happens across them.
    return StretchImage(src, dst, tester, sink, from, to);
}

// Computes each destination pixel as a weighted mean of the source pixels around its mapped
// position c on the reduced axis. Both directions share one loop: `horizontal` decides which
// coordinate runs along the line and which stays fixed.
template <class T>
ZkResult ShrinkImageInOneDimension(Image<T> const& src, Image<T>& dst, bool horizontal,
                                   AbortTester* tester, ProgressUpdateSink* sink, double from,
                                   double to) {
    IntRect const& sb = src.Bounds();
    IntRect const& db = dst.Bounds();
    double const stepX = AxisStep(sb.Width(), db.Width());
    double const stepY = AxisStep(sb.Height(), db.Height());
    // Reducing 9 pixels to 3 gives a step of 8 / 2 = 4, so h = 2 and sigma = 1. On an axis that
    // really shrinks the step is above 1, or 0.5 for a one-pixel destination, so the division by
    // sigmaSquared does not meet zero.
    double const r = horizontal ? stepX : stepY;
    double const h = 0.5 * r;
    double const sigma = r / 4;
    double const sigmaSquared = sigma * sigma;
    int const channels = dst.organization.totalChannels;
    constexpr int kMaxChannels = Pixel<T>::kMaxSamples;
    // The sums live in a fixed array on the stack, so a layout with more channels must be turned
    // away before the loop writes past its end.
    if (channels > kMaxChannels) return kZkFailed;

    // Lines run along the reduced axis; `along` is the position in a line.
    int const lines = horizontal ? db.Height() : db.Width();
    int const length = horizontal ? db.Width() : db.Height();
    for (int k = 0; k < lines; ++k) {
        // Reports before the line is computed: four lines from 0 to 1 report 0, 0.25, 0.5 and
        // 0.75. The cancel test also runs once per line, so the lines before k are complete when
        // it stops.
        if (sink) sink->Update(from + static_cast<double>(k) / lines * (to - from));
        if (tester && tester->Test()) return kZkAborted;
        for (int along = 0; along < length; ++along) {
            int const x = horizontal ? db.left + along : db.left + k;
            int const y = horizontal ? db.top + k : db.top + along;
            double const cx = (x - db.left) * stepX + sb.left;
            double const cy = (y - db.top) * stepY + sb.top;
            double const c = horizontal ? cx : cy;
            // The window is the half-open range [first, end). For 9 pixels reduced to 3 and the
            // middle pixel, c = 4 covers source pixels 2 to 5 with weights of about 0.14, 0.61, 1
            // and 0.61.
            int const first = static_cast<int>(std::floor(c - h));
            int const end = static_cast<int>(std::ceil(c + h));
            double sum[kMaxChannels] = {};
            double weightSum = 0;
            for (int p = first; p < end; ++p) {
                // The coordinate across the reduced axis stays at the mapped position. With equal
                // sizes there it is a whole number, so its distance is 0 and the weight depends on
                // the reduced axis alone.
                int const px = horizontal ? p : static_cast<int>(cx);
                int const py = horizontal ? static_cast<int>(cy) : p;
                if (px < sb.left || px >= sb.right || py < sb.top || py >= sb.bottom) continue;
                double const dx = px - cx, dy = py - cy;
                double const w = std::exp(-0.5 * (dx * dx + dy * dy) / sigmaSquared);
                T const* in = src.At(px, py);
                for (int ch = 0; ch < channels; ++ch) sum[ch] += w * in[ch];
                // Only samples inside the source are counted, so dividing by this sum keeps an
                // even area even at the edges instead of darkening it.
                weightSum += w;
            }
            // No sample inside only when the other dimensions differ after all.
            if (weightSum == 0) continue;
            T* out = dst.At(x, y);
            for (int ch = 0; ch < channels; ++ch) {
                out[ch] = StoredShrinkValue<T>(sum[ch] / weightSum);
            }
        }
    }
    return kZkSuccess;
}

template <class T>
ZkResult StretchImage(Image<T> const& src, Image<T>& dst, AbortTester* tester,
                      ProgressUpdateSink* sink, double from, double to) {
    IntRect const& sb = src.Bounds();
    IntRect const& db = dst.Bounds();
    // An empty source offers no pixel to sample, which matters only if the destination has pixels
    // to fill.
    if (sb.IsEmpty()) return db.IsEmpty() ? kZkSuccess : kZkFailed;
    double const stepX = AxisStep(sb.Width(), db.Width());
    double const stepY = AxisStep(sb.Height(), db.Height());
    typename Image<T>::LeftToRightTopToBottomIterator it(dst);
    for (it.Start(sink, from, to); it.Iterating(); it++) {
        // Testing at row starts keeps the cost low and means a cancel leaves whole rows behind.
        if (it.AtRowStart() && tester && tester->Test()) return kZkAborted;
        // Enlarging 3 pixels to 5 gives a step of 2 / 4 = 0.5: destination pixel 1 reads halfway
        // between source pixels 0 and 1, and pixel 4 lands exactly on the last one, 2.
        Vector2<double> const point((it.x - db.left) * stepX + sb.left,
                                    (it.y - db.top) * stepY + sb.top);
        ZkInterpolate::Interpolate(src, point, it.pixel);
    }
    return kZkSuccess;
}

#define VELMO_SCALE_IMAGE_ABORTABLE(T)                                                             \
    template ZkResult ScaleImage<T>(Image<T> const&, Image<T>&, AbortTester*, ProgressUpdateSink*, \
                                    double, double);                                               \
    template ZkResult ScaleImageHorizontal<T>(Image<T> const&, Image<T>&, AbortTester*,            \
                                              ProgressUpdateSink*, double, double);                \
    template ZkResult ScaleImageVertical<T>(Image<T> const&, Image<T>&, AbortTester*,              \
                                            ProgressUpdateSink*, double, double);                  \
    template ZkResult ShrinkImageInOneDimension<T>(Image<T> const&, Image<T>&, bool, AbortTester*, \
                                                   ProgressUpdateSink*, double, double);           \
    template ZkResult StretchImage<T>(Image<T> const&, Image<T>&, AbortTester*,                    \
                                      ProgressUpdateSink*, double, double);

// The templates are defined in this file, so another sample type links only after it gets a line
// here.
VELMO_SCALE_IMAGE_ABORTABLE(unsigned char)
VELMO_SCALE_IMAGE_ABORTABLE(unsigned short)
VELMO_SCALE_IMAGE_ABORTABLE(float)

#undef VELMO_SCALE_IMAGE_ABORTABLE

}  // namespace ZkImageUtils
