/*
 * Blends a result image back towards its source under a mask, or rewrites only the result's alpha.
 * Mask and MaskSafe walk the rectangle through BlendByMask and differ in what a pixel beyond the
 * mask's bounds gets: a copy of the source, or a blend by outsideValue. MaskOpacitySafe and
 * MaskWithAutoselect go through ScaleResultAlpha with a lambda that returns the finished alpha.
 * The sample type selects the Blend and ScaleAlpha overload and so the full scale. The result is
 * input as well as output, so repeating a blend can move it further towards the source.
 */
#include "imaging/ImageMasking.h"

#include <algorithm>
#include <cstdint>

#include "imaging/RowWalkProgress.h"

namespace ZkImageUtils {

namespace {

// d = s + m (d − s) on the full scale of the sample type; integer division
// truncates toward zero, so the result leans towards d on both sides.
unsigned char Blend(unsigned char s, unsigned char d, unsigned char m) {
    // Only the step away from s is truncated: s = 100, d = 0, m = 128 gives -12800 / 255 = -50, so
    // 50. m = 0 gives exactly s and m = 255 exactly d.
    return static_cast<unsigned char>(s + (m * (d - s)) / 255);
}
unsigned short Blend(unsigned short s, unsigned short d, unsigned short m) {
    // The product needs 64 bits: samples can hold up to 65535, and 65535 * 65535 does not fit a
    // signed 32-bit int.
    return static_cast<unsigned short>(
        s + (static_cast<std::int64_t>(m) * (static_cast<int>(d) - s)) / 32768);
}
float Blend(float s, float d, float m) {
    return s + (d - s) * m;
}

// An alpha scaled by a mask value on the full scale of the sample type.
unsigned char ScaleAlpha(unsigned char alpha, unsigned char m) {
    return static_cast<unsigned char>(m * alpha / 255);
}
unsigned short ScaleAlpha(unsigned short alpha, unsigned short m) {
    // The shift divides by the full scale 32768, so m = 16384 halves the alpha. The unsigned cast
    // comes first because two promoted shorts would multiply as int, which 65535 * 65535
    // overflows.
    return static_cast<unsigned short>((static_cast<std::uint32_t>(m) * alpha) >> 15);
}
float ScaleAlpha(float alpha, float m) {
    return alpha * m;
}

// Walks rect over source and result; pixels inside the mask's bounds blend
// by the mask sample, the others are handed to outside(in, out).
template <class T, class Outside>
void BlendByMask(IntRect const& rect, Image<T> const& source, SingleChannelImage<T> const& mask,
                 Image<T>& result, int channels, Outside outside, RowWalkProgress* progress) {
    IntRect const& m = mask.Bounds();
    for (int y = rect.top; y < rect.bottom; ++y) {
        // Source and result each advance by their own pixelStep, so their pixel spacing may
        // differ.
        T const* in = source.At(rect.left, y);
        T* out = result.At(rect.left, y);
        bool const rowInMask = y >= m.top && y < m.bottom;
        for (int x = rect.left; x < rect.right;
             ++x, in += source.pixelStep, out += result.pixelStep) {
            // The bounds test must come before mask.At, since rect may reach beyond the mask.
            if (rowInMask && x >= m.left && x < m.right) {
                T const weight = *mask.At(x, y);
                // out[c] still holds the unmasked result here and is overwritten by the blend.
                for (int c = 0; c < channels; ++c) out[c] = Blend(in[c], out[c], weight);
            } else {
                outside(in, out);
            }
        }
        if (progress) progress->RowDone();
    }
}

// The mask sample at (x, y), or the mask's outsideValue beyond its bounds.
template <class T>
T MaskValue(SingleChannelImage<T> const& mask, int x, int y) {
    IntRect const& m = mask.Bounds();
    bool const inside = x >= m.left && x < m.right && y >= m.top && y < m.bottom;
    return inside ? *mask.At(x, y) : mask.outsideValue;
}

// Walks rect over result, setting its alpha to scale(alpha, other alpha) where
// other is the value other(x, y) gives.
template <class T, class Other>
void ScaleResultAlpha(IntRect const& rect, Image<T>& result, Other other) {
    // The index comes from the result's own layout, so the result must have an alpha sample.
    int const alpha = result.organization.AlphaIndex();
    for (int y = rect.top; y < rect.bottom; ++y) {
        T* out = result.At(rect.left, y);
        for (int x = rect.left; x < rect.right; ++x, out += result.pixelStep) {
            // The callback gets the current alpha and returns the value to store, not a factor; it
            // is free to ignore the current one.
            out[alpha] = other(x, y, out[alpha]);
        }
    }
}

}  // namespace

template <class T>
void Mask(IntRect const& rect, Image<T> const& source, SingleChannelImage<T> const& mask,
          Image<T>& result) {
    // The count is taken from the result, so source pixels must hold at least as many samples.
    int const channels = result.organization.totalChannels;
    BlendByMask(
        rect, source, mask, result, channels,
        [channels](T const* in, T* out) { std::copy_n(in, channels, out); }, nullptr);
}

void MaskSafe(IntRect const& rect, Image<unsigned char> const& source,
              SingleChannelImage<unsigned char> const& mask, Image<unsigned char>& result) {
    MaskSafe(rect, source, mask, result, nullptr, 0.0, 1.0);
}

void MaskSafe(IntRect const& rect, Image<unsigned char> const& source,
              SingleChannelImage<unsigned char> const& mask, Image<unsigned char>& result,
              ProgressUpdateSink* sink, double from, double to) {
    // An empty rect returns before the progress object is built.
    if (rect.IsEmpty()) return;
    int const channels = source.organization.totalChannels;
    unsigned char const outsideValue = mask.outsideValue;
    RowWalkProgress progress(sink, rect, from, to);
    BlendByMask(
        rect, source, mask, result, channels,
        [&](unsigned char const* in, unsigned char* out) {
            // An outsideValue of 0 restores the source pixel, 255 leaves the result as it is.
            for (int c = 0; c < channels; ++c) out[c] = Blend(in[c], out[c], outsideValue);
        },
        &progress);
}

template <class T>
void MaskOpacitySafe(IntRect const& rect, Image<T> const& source, SingleChannelImage<T> const& mask,
                     Image<T>& result) {
    // Source and result may keep alpha at different indices, so each is looked up in its own
    // layout. The result's old alpha is ignored.
    int const sourceAlpha = source.organization.AlphaIndex();
    ScaleResultAlpha(rect, result, [&](int x, int y, T) {
        return ScaleAlpha(source.At(x, y)[sourceAlpha], MaskValue(mask, x, y));
    });
}

template <class T>
void MaskWithAutoselect(IntRect const& rect, Image<T> const& autoselect, Image<T>& result) {
    // This scales the alpha already in the result, so calls accumulate: 200 under a select alpha
    // of 128 becomes 100, and a second call makes it 50. autoselect is read without a bounds test
    // and must cover rect.
    int const selectAlpha = autoselect.organization.AlphaIndex();
    ScaleResultAlpha(rect, result, [&](int x, int y, T alpha) {
        return ScaleAlpha(alpha, autoselect.At(x, y)[selectAlpha]);
    });
}

// The templates are defined in this source file, so other files can link only against the types
// instantiated here. MaskOpacitySafe has no float version; a new type needs its own line and
// matching Blend or ScaleAlpha overloads.
template void Mask(IntRect const&, Image<unsigned char> const&,
                   SingleChannelImage<unsigned char> const&, Image<unsigned char>&);
template void Mask(IntRect const&, Image<unsigned short> const&,
                   SingleChannelImage<unsigned short> const&, Image<unsigned short>&);
template void Mask(IntRect const&, Image<float> const&, SingleChannelImage<float> const&,
                   Image<float>&);
template void MaskOpacitySafe(IntRect const&, Image<unsigned char> const&,
                              SingleChannelImage<unsigned char> const&, Image<unsigned char>&);
template void MaskOpacitySafe(IntRect const&, Image<unsigned short> const&,
                              SingleChannelImage<unsigned short> const&, Image<unsigned short>&);
template void MaskWithAutoselect(IntRect const&, Image<unsigned char> const&,
                                 Image<unsigned char>&);
template void MaskWithAutoselect(IntRect const&, Image<unsigned short> const&,
                                 Image<unsigned short>&);
template void MaskWithAutoselect(IntRect const&, Image<float> const&, Image<float>&);

}  // namespace ZkImageUtils
