#pragma once

#include <QtGlobal>
#include <array>
#include <bit>

#include "host/BmpLayout.h"

// A BMP row's stored pixels turned into the samples handed out, as Qt's
// reader gives them: a palette looked up (indices beyond it black), 24 bits
// as blue, green, red, and 16 or 32 bits by their fields.

// A field of a pixel of 16 or 32 bits, scaled to a byte as Qt scales it:
// by the whole number of times its largest value plus one goes into 256
// (a field of more than 8 bits gives 0, one of bits apart its own steps).
struct BmpField {
    quint32 mask = 0;
    int shift = 0;
    quint32 scale = 0;

    explicit BmpField(quint32 mask = 0)
        : mask(mask),
          shift(mask != 0 ? std::countr_zero(mask) : 0),
          scale(256u / ((mask >> shift) + 1u)) {}
    unsigned char operator()(quint32 pixel) const {
        return static_cast<unsigned char>(((pixel & mask) >> shift) * scale);
    }
};

// The samples of each palette index, RGB (the first alone for gray), black
// beyond the palette.
using BmpColours = std::array<std::array<unsigned char, 3>, 256>;

inline BmpColours ColoursOf(BmpLayout const& layout) {
    BmpColours colours{};
    for (int i = 0; i < layout.colours; ++i) {
        quint32 const c = layout.palette[std::size_t(i)];
        colours[std::size_t(i)] = {static_cast<unsigned char>(c >> 16),
                                   static_cast<unsigned char>(c >> 8),
                                   static_cast<unsigned char>(c)};
    }
    return colours;
}

// Palette indices, one a byte, into samples of Channels (1 or 3).
template <int Channels>
void FromIndices(unsigned char const* in, int width, BmpColours const& colours,
                 unsigned char* out) {
    for (int x = 0; x < width; ++x, out += Channels) {
        auto const& c = colours[in[x]];
        for (int s = 0; s < Channels; ++s) out[s] = c[std::size_t(s)];
    }
}

// Indices of 4 bits, two a byte, the high half first, into samples of
// Channels.
template <int Channels>
void FromNibbles(unsigned char const* in, int width, BmpColours const& colours,
                 unsigned char* out) {
    for (int x = 0; x < width; ++x, out += Channels) {
        unsigned char const index = (x & 1) ? in[x / 2] & 15 : in[x / 2] >> 4;
        auto const& c = colours[index];
        for (int s = 0; s < Channels; ++s) out[s] = c[std::size_t(s)];
    }
}

// Indices of 1 bit, eight a byte, the highest first, into samples of
// Channels.
template <int Channels>
void FromBits(unsigned char const* in, int width, BmpColours const& colours, unsigned char* out) {
    for (int x = 0; x < width; ++x, out += Channels) {
        auto const& c = colours[(in[x / 8] >> (7 - x % 8)) & 1];
        for (int s = 0; s < Channels; ++s) out[s] = c[std::size_t(s)];
    }
}

inline void FromBgr(unsigned char const* in, int width, unsigned char* out) {
    for (int x = 0; x < width; ++x, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

// Pixels of Bytes bytes (2 or 4), least significant first, into RGB
// samples, with alpha where Alpha says.
template <int Bytes, bool Alpha>
void FromFields(unsigned char const* in, int width, std::array<BmpField, 4> const& fields,
                unsigned char* out) {
    constexpr int kChannels = Alpha ? 4 : 3;
    for (int x = 0; x < width; ++x, in += Bytes, out += kChannels) {
        quint32 pixel = 0;
        for (int b = Bytes; b-- > 0;) pixel = pixel << 8 | in[b];
        out[0] = fields[0](pixel);
        out[1] = fields[1](pixel);
        out[2] = fields[2](pixel);
        if constexpr (Alpha) out[3] = fields[3](pixel);
    }
}
