#pragma once

#include <QColor>
#include <QString>

#include "imaging/Pixel.h"
#include "imaging/PixelOrganization.h"

// A colour: a colour space and four signed components on the 8-bit scale.
// Components outside their ranges are held as they are until Sanitize().
//
// ZkColor converts nothing itself: every conversion goes through the
// process-wide hook fnConvertColor, which the live filter object sets once,
// before any render, and never resets. The result buffer handed to the hook
// starts zeroed, so a pair of spaces the hook does not convert (it leaves the
// output as it was) yields black rather than stack garbage. While no hook is
// set, a conversion into the colour's own space copies the components and any
// other gives the same zeros.
class ZkColor {
public:
    using ConvertColorFunction = void (*)(ColorSpace from, short const* in, ColorSpace to,
                                          short* out);
    static ConvertColorFunction fnConvertColor;

    ColorSpace colorSpace = kColorSpaceRGB;
    short components[4] = {192, 192, 192, 0};

    ZkColor() = default;
    explicit ZkColor(QColor const& color);

    void Copy(ZkColor const& other) { *this = other; }
    void SetRGB(unsigned char r, unsigned char g, unsigned char b);
    void SetRGB(unsigned char const* rgb);
    // The values are stored as they are, not rescaled from the 16-bit pixel scale.
    void SetRGB(unsigned short const* rgb);

    // Valid components of the colour space: 4 for CMYK, 1 for Gray, else 3.
    int Channels() const;
    int GetValidComponentCount() const { return Channels(); }
    // Compares the colour space and the valid components only.
    bool Equals(ZkColor const& other) const;

    // Conversions through the hook; results are the low bytes of the
    // converted components.
    void GetRGB(unsigned char* r, unsigned char* g, unsigned char* b) const;
    void GetRGB(unsigned char* rgb) const;
    void GetRGB(float* rgb) const;
    void GetRGB(double* rgb) const;
    QColor ToQColor() const;
    // Four values; the hook is asked only when space differs from the colour's own.
    void Convert(ColorSpace space, unsigned char* out) const;
    void Convert(ColorSpace space, double* out) const;

    // Write the colour, converted to the pixel's colour space, into its colour
    // channels; alpha is left as it was.
    void SetPixel(Pixel<unsigned char>& pixel) const;
    // 255 becomes the 16-bit full scale 32768.
    void SetPixel(Pixel<unsigned short>& pixel) const;
    // The whole signed component, still on the 0..255 scale.
    void SetPixel(Pixel<double>& pixel) const;
    void SetPixelUnit(Pixel<float>& pixel) const;
    void SetPixelUnit(Pixel<double>& pixel) const;

    // Ink percent of an inverted CMYK component (255 is no ink) and back.
    double CMYKToPercent(int value) const;
    int PercentToCMYK(double percent) const;
    double FramebufferToPercent(int value) const;
    int PercentToFramebuffer(double percent) const;

    // Clamps the components into the ranges of the colour space; an unknown
    // colour space becomes the default colour.
    void Sanitize();
    // Replaces the colour with an RGB colour that stands out against it.
    void Noticeable_Contrast();

    // "RGB: 255 255 255 ": the tag of the colour space, then each valid
    // component followed by one blank.
    QString GetComponentsAsText() const;
    // Reads the form GetComponentsAsText writes. An empty text or a first word
    // that is no tag leaves the colour unchanged; unreadable numbers give 0,
    // and nothing is clamped.
    void SetComponentsFromText(QString const& text);

private:
    // The colour in space, as the hook leaves it in a zeroed buffer.
    void ConvertedTo(ColorSpace space, short* out) const;
    template <class T, class Scale>
    void WriteColorChannels(Pixel<T>& pixel, Scale scale) const;
};
