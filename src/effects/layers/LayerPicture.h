#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "effects/layers/LayerPictureStore.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/ScaleRowsAsTheyCome.h"

// A layer's picture as layers hold it, decoded once: at its own size, or
// for the destination it is drawn over, at the smaller of its own and the
// destination's length in each direction (LayerPictureHeldBounds): scaled
// onto the destination already where it is no smaller, else scaled along the
// direction it is longer in and along the other as it is drawn, so that no
// more of its size is held than it is drawn at. Held in memory, or, in a
// render whose pictures would take more than it holds them in, in the
// render's store of layer pictures, read back a band at a time.
struct LayerPicture {
    // Held: the picture over HeldBounds().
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
    // The destination it is held for; empty for the picture at its own size.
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
    // Held over its destination: drawn as its pixels are.
    bool DrawnAsHeld() const { return Scaled() && HeldBounds() == destination; }
    bool IsStored() const { return store != nullptr; }
    // Whether its pixels are (or will be) held in memory.
    bool IsHeld() const { return pixels || (plan && plan->held); }
    IntRect OwnBounds() const { return IntRect(0, 0, width, height); }
    // The bounds its pixels cover (LayerPictureHeldBounds).
    IntRect HeldBounds() const;
    // The layout of its pixels as they are drawn.
    PixelOrganization Layout() const;
    // The bytes it holds (or will hold) in memory, as mapped
    // (LayerPictureHeldBytes).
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
// The bounds a picture of this own size held for destination covers: along
// each direction the destination's extent where the picture is at least as
// long, else its own from 0; its own bounds for an empty destination.
IntRect LayerPictureHeldBounds(int width, int height, IntRect const& destination);
// The address space a picture held in memory over `bounds` with `channels`
// samples a pixel takes: its image's rows, padded as every image's are, in
// host memory's whole pages (host_mapped_length).
std::size_t LayerPictureHeldBytes(IntRect const& bounds, int channels);
// The sinc passes that scale a picture of this own size onto destination
// through its held bounds: `decoded` from its own size onto them as its rows
// come, `drawn` from them onto the destination (kBoth for a picture held at
// its own size), each along one direction, with the kernel of the scale of
// the whole picture onto the destination, so that the two give its samples
// within one step. Where it is held over the destination, `decoded` is that
// whole scale and `drawn` is never worked.
struct LayerPicturePasses {
    ZkImageUtils::SincPass decoded;
    ZkImageUtils::SincPass drawn;
};
LayerPicturePasses LayerPicturePassesFor(int width, int height, IntRect const& destination);
