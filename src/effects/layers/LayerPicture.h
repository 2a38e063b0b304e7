#pragma once

#include <QString>
#include <cstddef>
#include <memory>

#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/LayerPictureRows.h"

// A layer's picture as layers hold it, decoded once: at its own size, or,
// where the render draws it smaller than that, already scaled onto the
// destination it is drawn over, so that its whole size is never held. Or,
// in a render whose pictures would take too much held (LayerPictureStreams),
// a picture read from its file as the bands of the image move down: it
// holds no pixels.
struct LayerPicture {
    // The picture at its own size over (0, 0, width, height), or its scaled
    // copy over `destination`.
    std::shared_ptr<Image<unsigned char> const> pixels;
    // The picture's own size, upright, by which a layer tells whether it
    // turns.
    int width = 0;
    int height = 0;
    // Empty for the picture at its own size.
    IntRect destination;
    // The file a streamed picture is read from, and what its header says.
    QString streamedFrom;
    LayerPictureShape shape;

    // A picture held at its own size.
    static std::shared_ptr<LayerPicture const> Whole(
        std::shared_ptr<Image<unsigned char> const> pixels);

    // A picture read as a stream onto `destination`, scaled as its rows come.
    static std::shared_ptr<LayerPicture const> Streamed(QString const& path,
                                                        LayerPictureShape const& shape,
                                                        IntRect const& destination);

    bool Scaled() const { return !destination.IsEmpty(); }
    bool IsStreamed() const { return !streamedFrom.isEmpty(); }
    IntRect OwnBounds() const { return IntRect(0, 0, width, height); }
    std::size_t Bytes() const;
};

// Whether a picture of this own size turns a quarter to follow the area it
// is stretched over: their orientations differ (a square never does) and
// the layer may turn.
bool LayerPictureTurns(IntRect const& area, int width, int height, bool mayTurn);
// The destination such a picture is scaled onto: the area, or, where it
// turns, the area with x and y exchanged.
IntRect LayerPictureDestination(IntRect const& area, int width, int height, bool mayTurn);
