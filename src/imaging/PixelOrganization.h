#pragma once

#include <cstdint>

enum ColorSpace : std::int32_t {
    kColorSpaceRGB = 0,
    kColorSpaceHSB = 1,
    kColorSpaceCMYK = 2,
    kColorSpaceLab = 3,
    kColorSpaceGray = 4,
    kColorSpaceMono = 500,
    kColorSpaceAny = 666,
};

// The layout of one pixel. totalChannels is always derived from colorChannels
// and hasAlpha, on construction and on every copy, never taken from a source.
struct PixelOrganization {
    ColorSpace colorSpace = kColorSpaceRGB;
    std::int32_t colorChannels = 3;
    bool hasAlpha = false;
    std::int32_t alphaKind = 1;
    std::int32_t alphaLast = 1;
    std::int32_t totalChannels = 3;

    PixelOrganization() = default;
    PixelOrganization(ColorSpace space, int colors, bool alpha, int kind = 1, int last = 1)
        : colorSpace(space),
          colorChannels(colors),
          hasAlpha(alpha),
          alphaKind(kind),
          alphaLast(last),
          totalChannels(Total(colors, alpha)) {}
    PixelOrganization(PixelOrganization const& o)
        : colorSpace(o.colorSpace),
          colorChannels(o.colorChannels),
          hasAlpha(o.hasAlpha),
          alphaKind(o.alphaKind),
          alphaLast(o.alphaLast),
          totalChannels(Total(o.colorChannels, o.hasAlpha)) {}
    PixelOrganization& operator=(PixelOrganization const& o) {
        colorSpace = o.colorSpace;
        colorChannels = o.colorChannels;
        hasAlpha = o.hasAlpha;
        alphaKind = o.alphaKind;
        alphaLast = o.alphaLast;
        totalChannels = Total(o.colorChannels, o.hasAlpha);
        return *this;
    }

    // Index of colour sample k within a pixel.
    int ColorIndex(int k) const { return k + ((hasAlpha && alphaLast == 0) ? 1 : 0); }
    // Index of the alpha sample within a pixel (meaningful when hasAlpha).
    int AlphaIndex() const { return alphaLast != 0 ? colorChannels : 0; }

    // alphaLast is not compared: the copying operations reorder samples.
    bool IsCompatible(PixelOrganization const& other) const {
        return (colorSpace == kColorSpaceAny || other.colorSpace == kColorSpaceAny ||
                colorSpace == other.colorSpace) &&
               colorChannels == other.colorChannels && hasAlpha == other.hasAlpha &&
               (!hasAlpha || alphaKind == other.alphaKind);
    }

    static PixelOrganization SingleChannel() {
        return PixelOrganization(kColorSpaceAny, 1, false, 1, 1);
    }

private:
    static constexpr std::int32_t Total(std::int32_t colors, bool alpha) {
        return colors + (alpha ? 1 : 0);
    }
};
