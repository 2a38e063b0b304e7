/*
 * Reduces an image region to an average colour, or a whole image to the bounding box of the
 * samples that count. Both averages feed pixels through SumArea into ColourSums and then divide;
 * they differ in the sum type, in how a coordinate finds its pixel and in how colours are rounded.
 * The box functions share BoundingBox, which takes the sample index and a test. Nothing is kept
 * between calls.
 */
#include "imaging/ImageMeasures.h"

#include <algorithm>
#include <cstdint>

#include "imaging/NumericHelpers.h"

namespace ZkImageUtils {

namespace {

// Sums of one average: the alpha and, per sample, the (alpha-weighted) values.
template <class Sum>
struct ColourSums {
    // Stays 0 for layouts without alpha, where the averages divide by pixels instead.
    Sum alpha = 0;
    Sum samples[Pixel<unsigned char>::kMaxSamples] = {};
    Sum pixels = 0;

    // Adds a pixel: with alpha, its colours weighted by it; without, all its samples.
    void Add(unsigned char const* pixel, PixelOrganization const& layout) {
        ++pixels;
        if (layout.hasAlpha) {
            // Holding the alpha as Sum makes the products below be computed in the wide type too.
            // A pixel of 200 at alpha 255 and one of 50 at alpha 0 sum to 51000 over 255, a mean
            // of 200: transparent pixels do not tint the colour.
            Sum const a = pixel[layout.AlphaIndex()];
            alpha += a;
            for (int k = 0; k < layout.colorChannels; ++k) samples[k] += a * pixel[k];
        } else {
            for (int k = 0; k < layout.totalChannels; ++k) samples[k] += pixel[k];
        }
    }
};

unsigned char ClampedByte(double v) {
    // The cast truncates, so callers add 0.5 to round. Clamping comes first because a full mean of
    // 255 arrives as 255.5.
    return static_cast<unsigned char>(std::clamp(v, 0.0, 255.0));
}

// Walks area; pixelAt(x, y) gives the pixel read for (x, y).
template <class Sum, class PixelAt>
ColourSums<Sum> SumArea(IntRect const& area, PixelOrganization const& layout, PixelAt pixelAt) {
    ColourSums<Sum> sums;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) sums.Add(pixelAt(x, y), layout);
    }
    return sums;
}

// Scans every pixel, testing the sample at the given offset within it.
template <class T, class Counts>
IntRect BoundingBox(Image<T> const& image, int sample, Counts counts) {
    IntRect const& b = image.Bounds();
    // The box starts inside out, so the first counted pixel sets all four edges. A single hit at
    // (3, 4) gives 3,4,4,5, right and bottom being exclusive.
    IntRect r(b.right, b.bottom, b.left, b.top);
    bool found = false;
    for (int y = b.top; y < b.bottom; ++y) {
        T const* pixel = image.At(b.left, y) + sample;
        for (int x = b.left; x < b.right; ++x, pixel += image.pixelStep) {
            if (!counts(*pixel)) continue;
            found = true;
            r.left = std::min(r.left, x);
            r.top = std::min(r.top, y);
            r.right = std::max(r.right, x + 1);
            r.bottom = std::max(r.bottom, y + 1);
        }
    }
    // Without a hit r is still inside out, so the default rectangle is returned instead.
    return found ? r : IntRect();
}

// Negative samples and NaN fail the test v > 0 and do not extend the box.
template <class T>
IntRect NonzeroBox(SingleChannelImage<T> const& mask) {
    return BoundingBox<T>(mask, 0, [](T v) { return v > 0; });
}

}  // namespace

void GetAverageColor(Image<unsigned char> const& image, IntRect const& area,
                     Pixel<unsigned char>& colour) {
    PixelOrganization const& layout = image.organization;
    // Clearing first defines the colour for the two cases that skip a division by zero: an empty
    // area, and one whose alphas are all 0.
    std::fill_n(colour.values, layout.totalChannels, 0);
    if (area.IsEmpty()) return;
    auto const sums = SumArea<double>(area, layout, [&](int x, int y) { return image.At(x, y); });
    if (layout.hasAlpha) {
        colour.Alpha() = ClampedByte(sums.alpha / sums.pixels + 0.5);
        if (sums.alpha > 0) {
            for (int k = 0; k < layout.colorChannels; ++k) {
                colour.values[k] = ClampedByte(sums.samples[k] / sums.alpha + 0.5);
            }
        }
    } else {
        for (int k = 0; k < layout.totalChannels; ++k) {
            colour.values[k] = ClampedByte(sums.samples[k] / sums.pixels + 0.5);
        }
    }
}

void GetAverageColorTile(Image<unsigned char> const& image, IntRect const& tile,
                         IntRect const& area, Pixel<unsigned char>& colour) {
    PixelOrganization const& layout = image.organization;
    std::fill_n(colour.values, layout.totalChannels, 0);
    if (area.IsEmpty()) return;
    // 64-bit sums: 32 bits would overflow past about 33000 opaque pixels.
    auto const sums = SumArea<std::int64_t>(area, layout, [&](int x, int y) {
        // Coordinates are folded into the tile relative to its corner: with a tile from 20 to 40,
        // x = 41 reads column 21. The tile must be non-empty, as its size is the divisor, and must
        // lie inside the image.
        return image.At(tile.left + Positive_iMod(x - tile.left, tile.Width()),
                        tile.top + Positive_iMod(y - tile.top, tile.Height()));
    });
    std::int64_t const count = sums.pixels;
    auto clamped = [](std::int64_t v) {
        return static_cast<unsigned char>(std::min<std::int64_t>(v, 255));
    };
    if (layout.hasAlpha) {
        // The alpha is divided as double and rounded, while the colours below use integer
        // division: a colour mean of 99.7 gives 99 here but 100 in GetAverageColor.
        colour.Alpha() = ClampedByte(static_cast<double>(sums.alpha) / count + 0.5);
        if (sums.alpha > 0) {
            for (int k = 0; k < layout.colorChannels; ++k) {
                colour.values[k] = clamped(sums.samples[k] / sums.alpha);
            }
        }
    } else {
        for (int k = 0; k < layout.totalChannels; ++k) {
            colour.values[k] = clamped(sums.samples[k] / count);
        }
    }
}

IntRect NonzeroArea(SingleChannelImage<unsigned char> const& mask) {
    return NonzeroBox(mask);
}
IntRect NonzeroArea(SingleChannelImage<unsigned short> const& mask) {
    return NonzeroBox(mask);
}
IntRect NonzeroArea(SingleChannelImage<float> const& mask) {
    return NonzeroBox(mask);
}
IntRect NonzeroArea(SingleChannelImage<double> const& mask) {
    return NonzeroBox(mask);
}

// Any alpha from 1 up counts, not just 255. The image needs an alpha sample.
IntRect OpaqueArea(Image<unsigned char> const& image) {
    return BoundingBox(image, image.organization.AlphaIndex(),
                       [](unsigned char alpha) { return alpha != 0; });
}

}  // namespace ZkImageUtils
