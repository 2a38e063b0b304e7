#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "imaging/ScaleImage.h"
#include "imaging/ScaleMapping.h"

namespace ZkImageUtils {

namespace {

// Sample offsets of the source pixels that the destination's columns (or
// rows) copy: `sourceIndex` maps a destination coordinate to an index counted
// from the source's low edge, already inside the source.
template <class SourceIndex>
std::vector<std::ptrdiff_t> OffsetTable(int first, int end, int step, SourceIndex sourceIndex) {
    std::vector<std::ptrdiff_t> offsets;
    offsets.reserve(static_cast<std::size_t>(end - first));
    for (int v = first; v < end; ++v) {
        offsets.push_back(static_cast<std::ptrdiff_t>(sourceIndex(v)) * step);
    }
    return offsets;
}

// Source index (from the source edge `origin`) of a destination coordinate
// for the plain nearest neighbour: the pixel centre mapped, rounded down and
// kept within low..high - 1.
auto RoundedDown(double ratio, int low, int high, int origin) {
    return [=](int v) {
        auto const position = static_cast<float>((v + 0.5) * ratio);
        return std::clamp(static_cast<int>(std::floor(position)), low, high - 1) - origin;
    };
}

// The same for the shifted nearest neighbour: the coordinate mapped and
// rounded to nearest, kept within the source low..high - 1.
auto RoundedToNearest(double ratio, int low, int high) {
    return [=](int v) {
        return std::clamp(static_cast<int>(std::floor(v * ratio + 0.5)) - low, 0, high - low - 1);
    };
}

// Copies whole pixels: destination pixel (x, y) takes the source pixel at
// columns[x] + rows[y].
template <class T>
void CopyMappedPixels(Image<T>& dst, Image<T> const& src,
                      std::vector<std::ptrdiff_t> const& columns,
                      std::vector<std::ptrdiff_t> const& rows) {
    IntRect const& d = dst.Bounds();
    int const samples = dst.pixelStep;
    for (int y = d.top; y < d.bottom; ++y) {
        T const* in = src.Data() + rows[static_cast<std::size_t>(y - d.top)];
        T* out = dst.At(d.left, y);
        for (std::ptrdiff_t column : columns) {
            std::copy_n(in + column, samples, out);
            out += samples;
        }
    }
}

// One-to-one copy between images over the same bounds whose layouts are
// compatible: rows as blocks, or per pixel when alpha moves between first and last.
template <class T>
void CopyCompatible(Image<T>& dst, Image<T> const& src) {
    IntRect const& b = dst.Bounds();
    PixelOrganization const& from = src.organization;
    PixelOrganization const& to = dst.organization;
    if (!from.hasAlpha || (from.alphaLast != 0) == (to.alphaLast != 0)) {
        std::size_t const bytes =
            static_cast<std::size_t>(b.Width()) * from.totalChannels * sizeof(T);
        for (int y = b.top; y < b.bottom; ++y)
            std::memcpy(dst.At(b.left, y), src.At(b.left, y), bytes);
        return;
    }
    int const colors = from.colorChannels;
    int const fromColor = from.ColorIndex(0), toColor = to.ColorIndex(0);
    int const fromAlpha = from.AlphaIndex(), toAlpha = to.AlphaIndex();
    for (int y = b.top; y < b.bottom; ++y) {
        T const* in = src.At(b.left, y);
        T* out = dst.At(b.left, y);
        for (int x = b.left; x < b.right; ++x, in += src.pixelStep, out += dst.pixelStep) {
            std::copy_n(in + fromColor, colors, out + toColor);
            out[toAlpha] = in[fromAlpha];
        }
    }
}

// Copy between incompatible layouts: the colour samples the two share, each
// taken where its own layout puts them; the destination's alpha keeps its value.
template <class T>
void CopyColors(Image<T>& dst, Image<T> const& src) {
    IntRect const& b = dst.Bounds();
    int const colors = std::min(src.organization.colorChannels, dst.organization.colorChannels);
    int const fromColor = src.organization.ColorIndex(0);
    int const toColor = dst.organization.ColorIndex(0);
    for (int y = b.top; y < b.bottom; ++y) {
        T const* in = src.At(b.left, y) + fromColor;
        T* out = dst.At(b.left, y) + toColor;
        for (int x = b.left; x < b.right; ++x, in += src.pixelStep, out += dst.pixelStep) {
            std::copy_n(in, colors, out);
        }
    }
}

}  // namespace

template <class T>
void ScaleImageNearestNeighbor(Image<T>& dst, Image<T> const& src, IntRect const& srcRect,
                               IntRect const& dstRect) {
    IntRect const& d = dst.Bounds();
    IntRect const& s = src.Bounds();
    IntRect const clip = s.Intersection(srcRect);
    auto const ratio = MappingRatios(srcRect, dstRect);
    // Without a source pixel to copy or a scale to map by, the destination is left as it is.
    if (d.IsEmpty() || clip.IsEmpty() || !ratio) return;

    auto const columns = OffsetTable(d.left, d.right, src.pixelStep,
                                     RoundedDown(ratio->x, clip.left, clip.right, s.left));
    auto const rows = OffsetTable(d.top, d.bottom, src.rowStep,
                                  RoundedDown(ratio->y, clip.top, clip.bottom, s.top));
    CopyMappedPixels(dst, src, columns, rows);
}

template <class T>
void ScaleImageNearestNeighborShift(Image<T>& dst, Image<T> const& src, IntRect const& srcRect,
                                    IntRect const& dstRect) {
    IntRect const& d = dst.Bounds();
    IntRect const& s = src.Bounds();
    if (d == s) {
        if (d.IsEmpty()) return;
        if (src.organization.IsCompatible(dst.organization)) {
            CopyCompatible(dst, src);
        } else {
            CopyColors(dst, src);
        }
        return;
    }
    auto const ratio = MappingRatios(srcRect, dstRect);
    // Without a source pixel to copy or a scale to map by, the destination is left as it is.
    if (d.IsEmpty() || s.IsEmpty() || !ratio) return;

    auto const columns =
        OffsetTable(d.left, d.right, src.pixelStep, RoundedToNearest(ratio->x, s.left, s.right));
    auto const rows =
        OffsetTable(d.top, d.bottom, src.rowStep, RoundedToNearest(ratio->y, s.top, s.bottom));
    CopyMappedPixels(dst, src, columns, rows);
}

#define VELMO_INSTANTIATE_NEAREST_SCALERS(T)                                                 \
    template void ScaleImageNearestNeighbor(Image<T>&, Image<T> const&, IntRect const&,      \
                                            IntRect const&);                                 \
    template void ScaleImageNearestNeighborShift(Image<T>&, Image<T> const&, IntRect const&, \
                                                 IntRect const&);
VELMO_INSTANTIATE_NEAREST_SCALERS(unsigned char)
VELMO_INSTANTIATE_NEAREST_SCALERS(unsigned short)
VELMO_INSTANTIATE_NEAREST_SCALERS(float)
#undef VELMO_INSTANTIATE_NEAREST_SCALERS

}  // namespace ZkImageUtils
