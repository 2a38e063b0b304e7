#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "effects/layers/LayerPictureStore.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"

// A layer's picture as layers hold it, decoded once: at its own size, or,
// where the render draws it no larger than that, already scaled onto the
// destination it is drawn over, so that its whole size is never held. Held
// in memory, or, in a render whose pictures would take more than it holds
// them in, in the render's store of layer pictures, read back a band at a
// time.
struct LayerPicture {
    // Held: the picture at its own size over (0, 0, width, height), or its
    // scaled copy over `destination`.
    std::shared_ptr<Image<unsigned char> const> pixels;
    // Stored: where its pixels lie, over the same bounds.
    std::shared_ptr<LayerPictureStore const> store;
    LayerPictureStore::Place place;
    // A stored picture every pixel of which is gray: read back as one gray
    // channel, as one held is kept.
    bool gray = false;
    // The picture's own size, upright, by which a layer tells whether it
    // turns.
    int width = 0;
    int height = 0;
    // Empty for the picture at its own size.
    IntRect destination;
    // Planned, not decoded yet: where a render will hold it, by its file's
    // header, so that the render plans its work before it decodes a
    // picture. Its layout is place.layout; it draws nothing.
    struct Plan {
        bool held = false;
        std::size_t bytes = 0;
    };
    std::optional<Plan> plan;

    // A picture held at its own size.
    static std::shared_ptr<LayerPicture const> Whole(
        std::shared_ptr<Image<unsigned char> const> pixels);

    bool Scaled() const { return !destination.IsEmpty(); }
    bool IsStored() const { return store != nullptr; }
    // Whether its pixels are (or will be) held in memory.
    bool IsHeld() const { return pixels || (plan && plan->held); }
    IntRect OwnBounds() const { return IntRect(0, 0, width, height); }
    // The bounds its pixels cover: the destination, or its own bounds.
    IntRect HeldBounds() const { return Scaled() ? destination : OwnBounds(); }
    // The layout of its pixels as they are drawn.
    PixelOrganization Layout() const;
    // The bytes it holds (or will hold) in memory.
    std::size_t Bytes() const;
    // Its pixels over rect, within HeldBounds: a view of them held, or read
    // from the store.
    Image<unsigned char> Pixels(IntRect const& rect) const;
};

// Whether a picture of this own size turns a quarter to follow the area it
// is stretched over: their orientations differ (a square never does) and
// the layer may turn.
bool LayerPictureTurns(IntRect const& area, int width, int height, bool mayTurn);
// The destination such a picture is scaled onto: the area, or, where it
// turns, the area with x and y exchanged.
IntRect LayerPictureDestination(IntRect const& area, int width, int height, bool mayTurn);
