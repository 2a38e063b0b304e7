#pragma once

#include <QSize>
#include <cstddef>
#include <functional>
#include <memory>

#include "imaging/Image.h"

// What a layer picture file's header says: its size, turned upright, and
// whether it has alpha. Reading it decodes no pixel.
struct LayerPictureShape {
    int width = 0;
    int height = 0;
    bool alpha = false;
    // One colour channel, by the header (a picture Qt later finds gray is
    // held gray all the same).
    bool gray = false;
    // A JPEG, which its decoder reduces by eighths (LayerPictureDecodedSize).
    bool reducible = false;
    // Read a row at a time holding no more than a few rows
    // (LayerPictureRowStream): a JPEG of one scan or a PNG read by rows, not
    // turned by its file.
    bool byRows = false;
};

// The size a picture of this shape is decoded at to be drawn over at least
// atLeastWidth x atLeastHeight: a JPEG at the smallest eighth of its size no
// smaller, as its decoder scales (rounding up), any other at its own.
QSize LayerPictureDecodedSize(LayerPictureShape const& shape, int atLeastWidth, int atLeastHeight);

// Where a picture's rows go as they are decoded: first their size and layout
// (gray or RGB, alpha last), then each row, top to bottom, upright.
struct LayerPictureRows {
    std::function<void(int width, int height, PixelOrganization const& layout)> start;
    std::function<void(unsigned char const* row)> row;
};

// A layer picture read a row at a time as its reader asks, at the size it
// is decoded at and in its layout, holding only the rows its decoder works
// on: for a picture whose shape says byRows.
class LayerPictureRowStream {
public:
    virtual ~LayerPictureRowStream() = default;

    int Width() const { return width; }
    int Height() const { return height; }
    PixelOrganization const& Layout() const { return layout; }
    // The next row, valid until the next call; null where the picture is
    // damaged or ends early, and past the last row.
    virtual unsigned char const* Next() = 0;
    // Passes over the next `count` rows, decoding no more of them than the
    // decoder must; false where the picture is damaged.
    virtual bool Skip(int count);

    // What a stream of a picture decoded `width` pixels wide with `channels`
    // samples a pixel holds at most: its decoder's rows and buffers.
    static std::size_t BytesHeld(int width, int channels);

protected:
    int width = 0;
    int height = 0;
    PixelOrganization layout;
};

// Whether every pixel of an RGB image has equal colour samples: a picture Qt
// calls gray, which a layer holds as one gray channel.
bool EveryPixelGray(Image<unsigned char> const& image);
// The gray image of one whose pixels are all gray, alpha kept.
Image<unsigned char> GrayOf(Image<unsigned char> const& image);
