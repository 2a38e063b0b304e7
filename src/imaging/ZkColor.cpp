/*
 * Sets a colour held in one of five colour spaces, converts it, writes it into pixels and turns it
 * into text and back. ConvertedTo is the one place that calls the hook; GetRGB, Convert and the
 * pixel writers build on it and, but for the plain double SetPixel, cut each result to its low
 * byte before any scaling. One tag table serves both directions of the text form. The setters
 * clamp nothing, so where out-of-range components matter, Sanitize has to run before the colour is
 * read.
 */
#include "imaging/ZkColor.h"

#include <QIODevice>
#include <QLocale>
#include <QTextStream>
#include <algorithm>
#include <iterator>

ZkColor::ConvertColorFunction ZkColor::fnConvertColor = nullptr;

namespace {

struct SpaceTag {
    ColorSpace space;
    char const* tag;  // written with one blank after it
};

constexpr SpaceTag kSpaceTags[] = {
    {kColorSpaceRGB, "RGB:"}, {kColorSpaceHSB, "HSB:"},   {kColorSpaceCMYK, "CMYK:"},
    {kColorSpaceLab, "Lab:"}, {kColorSpaceGray, "Gray:"},
};

// Wraps modulo 256 instead of saturating: 256 gives 0, 300 gives 44 and -1 gives 255.
unsigned char LowByte(short component) {
    return static_cast<unsigned char>(component);
}

// std::clamp needs its three arguments to be of one type; taking shorts here lets callers pass int
// literals as bounds.
short Clamped(short value, short lo, short hi) {
    return std::clamp(value, lo, hi);
}

}  // namespace

// The alpha of the QColor is dropped, and the space stays at its default, RGB.
ZkColor::ZkColor(QColor const& color)
    : components{static_cast<short>(color.red()), static_cast<short>(color.green()),
                 static_cast<short>(color.blue()), 0} {}

void ZkColor::SetRGB(unsigned char r, unsigned char g, unsigned char b) {
    colorSpace = kColorSpaceRGB;
    components[0] = r;
    components[1] = g;
    components[2] = b;
    components[3] = 0;
}

void ZkColor::SetRGB(unsigned char const* rgb) {
    SetRGB(rgb[0], rgb[1], rgb[2]);
}

void ZkColor::SetRGB(unsigned short const* rgb) {
    colorSpace = kColorSpaceRGB;
    // Values above 32767 turn negative in the cast: 40000 is stored as -25536.
    for (int k = 0; k < 3; ++k) components[k] = static_cast<short>(rgb[k]);
    components[3] = 0;
}

int ZkColor::Channels() const {
    switch (colorSpace) {
        case kColorSpaceCMYK:
            return 4;
        case kColorSpaceGray:
            return 1;
        default:
            return 3;
    }
}

bool ZkColor::Equals(ZkColor const& other) const {
    // The spaces are compared first, so one channel count holds for both colours.
    return colorSpace == other.colorSpace &&
           std::equal(components, components + Channels(), other.components);
}

void ZkColor::ConvertedTo(ColorSpace space, short* out) const {
    // Clears the result before the components are read, so out must have room for four shorts and
    // must not be the colour's own components.
    std::fill(out, out + 4, short{0});
    if (fnConvertColor) {
        // Once set, the hook is called even when both spaces are the same; Convert is what skips
        // it in that case.
        fnConvertColor(colorSpace, components, space, out);
    } else if (space == colorSpace) {
        std::copy(components, components + 4, out);
    }
}

void ZkColor::GetRGB(unsigned char* r, unsigned char* g, unsigned char* b) const {
    short rgb[4];
    ConvertedTo(kColorSpaceRGB, rgb);
    *r = LowByte(rgb[0]);
    *g = LowByte(rgb[1]);
    *b = LowByte(rgb[2]);
}

void ZkColor::GetRGB(unsigned char* rgb) const {
    GetRGB(rgb, rgb + 1, rgb + 2);
}

// Goes through bytes, so the results are whole steps of 1/255 and never leave 0..1, even for
// components outside 0..255.
void ZkColor::GetRGB(float* rgb) const {
    unsigned char bytes[3];
    GetRGB(bytes);
    for (int k = 0; k < 3; ++k) rgb[k] = bytes[k] / 255.0f;
}

void ZkColor::GetRGB(double* rgb) const {
    unsigned char bytes[3];
    GetRGB(bytes);
    for (int k = 0; k < 3; ++k) rgb[k] = bytes[k] / 255.0;
}

QColor ZkColor::ToQColor() const {
    unsigned char rgb[3];
    GetRGB(rgb);
    return QColor(rgb[0], rgb[1], rgb[2], 255);
}

void ZkColor::Convert(ColorSpace space, unsigned char* out) const {
    short converted[4];
    if (space == colorSpace) {
        std::copy(components, components + 4, converted);
    } else {
        ConvertedTo(space, converted);
    }
    std::transform(converted, converted + 4, out, LowByte);
}

void ZkColor::Convert(ColorSpace space, double* out) const {
    unsigned char bytes[4];
    Convert(space, bytes);
    for (int k = 0; k < 4; ++k) out[k] = bytes[k] / 255.0;
}

template <class T, class Scale>
void ZkColor::WriteColorChannels(Pixel<T>& pixel, Scale scale) const {
    short converted[4];
    ConvertedTo(pixel.organization.colorSpace, converted);
    // The converted buffer holds four values; colour channels of the pixel past the fourth keep
    // what they had.
    int const count = std::min(pixel.organization.colorChannels, 4);
    for (int k = 0; k < count; ++k) pixel.Color(k) = scale(converted[k]);
}

void ZkColor::SetPixel(Pixel<unsigned char>& pixel) const {
    WriteColorChannels(pixel, LowByte);
}

void ZkColor::SetPixel(Pixel<unsigned short>& pixel) const {
    WriteColorChannels(pixel, [](short c) {
        // Adding 128, about half of 255, before the integer division rounds to nearest: 255 gives
        // 32768 and 1 gives 129, where 128.5 would otherwise be cut to 128.
        return static_cast<unsigned short>((LowByte(c) * 32768 + 128) / 255);
    });
}

void ZkColor::SetPixel(Pixel<double>& pixel) const {
    // No low byte is taken here: a component of 300 arrives as 300.0, while SetPixelUnit writes
    // 44/255 for it.
    WriteColorChannels(pixel, [](short c) { return static_cast<double>(c); });
}

void ZkColor::SetPixelUnit(Pixel<float>& pixel) const {
    WriteColorChannels(pixel, [](short c) { return LowByte(c) / 255.0f; });
}

void ZkColor::SetPixelUnit(Pixel<double>& pixel) const {
    WriteColorChannels(pixel, [](short c) { return LowByte(c) / 255.0; });
}

// The product is an int and only the division is in double: 51 gives 204 * 100 / 255.0 = 80
// percent.
double ZkColor::CMYKToPercent(int value) const {
    return (255 - std::clamp(value, 0, 255)) * 100 / 255.0;
}

int ZkColor::PercentToCMYK(double percent) const {
    // Without this a negative percent would go past full scale: -10 would give 281. Percents above
    // 100 are capped below and give 0.
    if (percent < 0) return 255;
    return static_cast<int>((100 - std::min(percent, 100.0)) * 255 / 100 + 0.5);
}

double ZkColor::FramebufferToPercent(int value) const {
    return std::clamp(value, 0, 255) * 100 / 255.0;
}

int ZkColor::PercentToFramebuffer(double percent) const {
    if (percent < 0) return 0;
    // Adding 0.5 before the cast rounds to nearest: 50 percent is 127.5 and becomes 128.
    return static_cast<int>(std::min(percent, 100.0) * 255 / 100 + 0.5);
}

void ZkColor::Sanitize() {
    switch (colorSpace) {
        case kColorSpaceRGB:
        case kColorSpaceLab:
        case kColorSpaceHSB:
            // A hue is clamped and not wrapped round the circle: 400 becomes 359, not 40.
            components[0] = Clamped(components[0], 0, colorSpace == kColorSpaceHSB ? 359 : 255);
            components[1] = Clamped(components[1], 0, 255);
            components[2] = Clamped(components[2], 0, 255);
            components[3] = 0;
            break;
        case kColorSpaceCMYK:
            for (short& c : components) c = Clamped(c, 0, 255);
            break;
        case kColorSpaceGray:
            components[0] = Clamped(components[0], 0, 255);
            std::fill(components + 1, components + 4, short{0});
            break;
        default:
            *this = ZkColor();
            break;
    }
}

void ZkColor::Noticeable_Contrast() {
    unsigned char rgb[3];
    GetRGB(rgb);
    int const hi = std::max({rgb[0], rgb[1], rgb[2]});
    int const lo = std::min({rgb[0], rgb[1], rgb[2]});
    int result[3];
    // True if any channel is above 153 or below 103, and then the colour is inverted: (200, 100,
    // 50) becomes (55, 155, 205). Near the middle inversion would change almost nothing, 128
    // giving 127, so those colours are shifted instead.
    if (hi > 153 || 128 - lo > 25) {
        for (int k = 0; k < 3; ++k) result[k] = 255 - rgb[k];
    } else {
        // A mid-grey: every channel lies within 103..153, so either way stays in 3..253.
        int const shift = 128 - lo >= hi - 128 ? 100 : -100;
        // All channels move by the same amount, away from the side the colour leans to: (120, 125,
        // 130) lies further below 128 than above it and becomes (220, 225, 230).
        for (int k = 0; k < 3; ++k) result[k] = rgb[k] + shift;
    }
    SetRGB(result[0], result[1], result[2]);
}

QString ZkColor::GetComponentsAsText() const {
    QString text;
    for (SpaceTag const& entry : kSpaceTags) {
        if (entry.space == colorSpace) text = QLatin1String(entry.tag) + QLatin1Char(' ');
    }
    for (int k = 0; k < Channels(); ++k) {
        // Components are written as held, out-of-range ones too, so that reading the text back
        // restores them.
        text += QString::number(components[k]) + QLatin1Char(' ');
    }
    return text;
}

void ZkColor::SetComponentsFromText(QString const& text) {
    if (text.isEmpty()) return;
    QString source = text;
    // The stream takes a pointer to a string that is not const, hence the copy.
    QTextStream stream(&source, QIODevice::ReadOnly);
    // The text form is locale-free: no group separators, no localised signs.
    stream.setLocale(QLocale::c());
    QString word;
    stream >> word;
    auto const match =
        std::find_if(std::begin(kSpaceTags), std::end(kSpaceTags),
                     [&](SpaceTag const& e) { return word == QLatin1String(e.tag); });
    if (match == std::end(kSpaceTags)) return;

    // Has to be set before the loop, as Channels() counts by the new space. Components past that
    // count keep their old values.
    colorSpace = match->space;
    // Once a number cannot be read the stream has stopped: this component and
    // every later one become 0, whatever follows (Qt may have eaten a lone sign).
    bool reading = true;
    for (int k = 0; k < Channels(); ++k) {
        short value = 0;
        if (reading) {
            stream >> value;
            reading = stream.status() == QTextStream::Ok;
        }
        // "RGB: 10 x 30" gives 10, 0, 0: the 30 is not read once the x has failed.
        components[k] = reading ? value : short{0};
    }
}
