/*
 * Lays one image over another with straight alpha, pixel by pixel. CompositeFramebuffer resolves
 * the sample positions of the three layouts once through LayoutOf, then hands each pixel of the
 * rectangle to the CompositePixels overload for its sample type. The 8-bit overload gets its
 * weights from a shared table behind CompositeWeights, and the 16-bit one computes them with 32768
 * as full opacity. Pixel<unsigned char> runs the same 8-bit code for a single pixel, so both
 * routes give equal results.
 */
#include "imaging/ImageCompositing.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ZkImageUtils {

namespace {

// The straight-alpha "over" of one pixel per sample type: the 8-bit form
// looks the weights up and treats opaque and transparent tops apart; the
// 16-bit form computes them.

// Where the samples of the three pixels of a composite lie; no bottom alpha
// is bottomAlpha < 0.
struct CompositeLayout {
    int colours;
    int topColour, topAlpha;
    int bottomColour, bottomAlpha;
    int resultColour, resultAlpha;
};

// The colour count comes from the result, so top and bottom must have at least that many colours.
// The colours are read as one run from ColorIndex(0) in each image.
CompositeLayout LayoutOf(PixelOrganization const& top, PixelOrganization const& bottom,
                         PixelOrganization const& result) {
    return {result.colorChannels,
            top.ColorIndex(0),
            top.AlphaIndex(),
            bottom.ColorIndex(0),
            bottom.hasAlpha ? bottom.AlphaIndex() : -1,
            result.ColorIndex(0),
            result.AlphaIndex()};
}

using WeightTable = std::array<ByteCompositeWeights, 256 * 256>;

WeightTable BuildWeightTable() {
    WeightTable table;
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < 256; ++j) {
            // For i = 128 and j = 128 this is 127 * 128 / 255 = 63, and the stored alpha is 191.
            // As w is at most 255 - i, the sum i + w stays within a byte.
            int const w = (255 - i) * j / 255;
            table[i * 256 + j] = {static_cast<unsigned char>(w), static_cast<unsigned char>(i + w)};
        }
    }
    return table;
}

void CompositePixels(unsigned char const* top, unsigned char const* bottom, unsigned char* result,
                     CompositeLayout const& l) {
    int const a = top[l.topAlpha];
    unsigned char const* t = top + l.topColour;
    unsigned char const* b = bottom + l.bottomColour;
    unsigned char* r = result + l.resultColour;
    if (l.bottomAlpha >= 0) {
        int const bottomAlpha = bottom[l.bottomAlpha];
        if (a == 255) {
            std::copy_n(t, l.colours, r);
            result[l.resultAlpha] = 255;
        } else if (a == 0) {
            // Under a transparent top, a bottom that is transparent too leaves the result's
            // colours as they were; just its alpha is written, as 0.
            if (bottomAlpha != 0) std::copy_n(b, l.colours, r);
            result[l.resultAlpha] = static_cast<unsigned char>(bottomAlpha);
        } else {
            // Here a is 1 to 254, so w.alpha is at least 1 and the division below is defined. The
            // two weights add up to w.alpha, which keeps the quotient within a byte: alphas of 128
            // with colours 200 over 100 give (25600 + 6300) / 191 = 167.
            ByteCompositeWeights const w = CompositeWeights(
                static_cast<unsigned char>(a), static_cast<unsigned char>(bottomAlpha));
            for (int k = 0; k < l.colours; ++k) {
                r[k] = static_cast<unsigned char>((a * t[k] + w.bottomWeight * b[k]) / w.alpha);
            }
            result[l.resultAlpha] = w.alpha;
        }
        return;
    }
    if (a == 255) {
        std::copy_n(t, l.colours, r);
    } else if (a == 0) {
        std::copy_n(b, l.colours, r);
    } else {
        for (int k = 0; k < l.colours; ++k) {
            // The signed difference lets the colour move either way, truncated toward zero: with a
            // = 128, 100 over 200 gives 200 - 50 = 150.
            r[k] = static_cast<unsigned char>(b[k] + (a * (t[k] - b[k])) / 255);
        }
    }
}

void CompositePixels(unsigned short const* top, unsigned short const* bottom,
                     unsigned short* result, CompositeLayout const& l) {
    // 64 bits because samples can hold values up to 65535, and the product of two such values
    // overflows a 32-bit int.
    std::int64_t const a = top[l.topAlpha];
    unsigned short const* t = top + l.topColour;
    unsigned short const* b = bottom + l.bottomColour;
    unsigned short* r = result + l.resultColour;
    if (l.bottomAlpha >= 0) {
        // Two half-opaque alphas of 16384 give w = 8192 and a result alpha of 24576.
        std::int64_t const w = (32768 - a) * bottom[l.bottomAlpha] / 32768;
        auto const alpha = static_cast<unsigned short>(a + w);
        // Two zero alphas make alpha 0; skipping the loop then avoids dividing by zero and leaves
        // the result's colours untouched.
        if (alpha != 0) {
            for (int k = 0; k < l.colours; ++k) {
                r[k] = static_cast<unsigned short>((a * t[k] + w * b[k]) / alpha);
            }
        }
        result[l.resultAlpha] = alpha;
        return;
    }
    for (int k = 0; k < l.colours; ++k) {
        r[k] = static_cast<unsigned short>(b[k] + (a * (t[k] - b[k])) / 32768);
    }
}

}  // namespace

ByteCompositeWeights CompositeWeights(unsigned char topAlpha, unsigned char bottomAlpha) {
    // A function-local static is filled exactly once, before any lookup,
    // whichever thread composites first.
    static WeightTable const table = BuildWeightTable();
    // The top alpha selects the row, as in BuildWeightTable; swapping the two would give wrong
    // weights. The largest index is 255 * 256 + 255 = 65535, the last entry.
    return table[topAlpha * 256 + bottomAlpha];
}

template <class T>
void CompositeFramebuffer(IntRect const& rect, Image<T> const& top, Image<T> const& bottom,
                          Image<T>& result) {
    if (rect.IsEmpty()) return;
    CompositeLayout const layout =
        LayoutOf(top.organization, bottom.organization, result.organization);
    for (int y = rect.top; y < rect.bottom; ++y) {
        T const* t = top.At(rect.left, y);
        T const* b = bottom.At(rect.left, y);
        T* r = result.At(rect.left, y);
        for (int x = rect.left; x < rect.right;
             ++x, t += top.pixelStep, b += bottom.pixelStep, r += result.pixelStep) {
            CompositePixels(t, b, r, layout);
        }
    }
}

template void CompositeFramebuffer(IntRect const&, Image<unsigned char> const&,
                                   Image<unsigned char> const&, Image<unsigned char>&);
template void CompositeFramebuffer(IntRect const&, Image<unsigned short> const&,
                                   Image<unsigned short> const&, Image<unsigned short>&);

}  // namespace ZkImageUtils

// The specialisation sits outside the namespace but in this source file because the helpers it
// calls have internal linkage. It works out the layout anew on each call, which
// CompositeFramebuffer does once per rectangle.
template <>
void Pixel<unsigned char>::CompositeFramebuffer(Pixel const& top, Pixel const& bottom) {
    ZkImageUtils::CompositePixels(
        top.values, bottom.values, values,
        ZkImageUtils::LayoutOf(top.organization, bottom.organization, organization));
}
