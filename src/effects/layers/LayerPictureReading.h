#pragma once

#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "effects/layers/MultipleLayers.h"

// The pictures the visible layers of some lists read (those not loaded yet),
// at the size they are drawn stretched over an area, known by their headers
// before any is decoded: each file once at each size however many layers of
// the lists name it. A render settles from them, before it decodes a picture,
// which it holds in memory and which go to its store, and plans its work
// with them as they will be held (Planned); Read then decodes them so.
class LayerPictureReading {
public:
    // Reads the headers (through the cache of layer pictures, which may hold
    // a picture already), side by side on up to `threads` threads.
    LayerPictureReading(std::vector<MultipleLayers*> const& lists, IntRect const& area,
                        int threads = 1);
    ~LayerPictureReading();
    LayerPictureReading(LayerPictureReading const&) = delete;
    LayerPictureReading& operator=(LayerPictureReading const&) = delete;

    // The pictures to decode: those the cache does not hold; and their
    // pixels, by their headers.
    int ToDecode() const;
    double PixelsToDecode() const;
    // Stores the `count` largest of those to decode and holds the others.
    void StoreLargest(int count);

    // The bytes in memory already of the pictures the lists' visible layers
    // draw: read before (loaded) or held by the cache.
    std::size_t HeldAlready() const;
    // The bytes the pictures to decode will hold in memory, and write to the
    // store, as they are split.
    std::size_t HeldBytes() const;
    qint64 StoredBytes() const;
    // The most that decoding one of them holds at the least beside its rows:
    // with what it holds whole kept aside where its decoder can and that
    // takes at most `asideRoom` bytes on disc beside what the store writes,
    // else in memory.
    std::size_t LeastToDecode(qint64 asideRoom) const;

    // While it lives, each layer to read stands for the picture it is to
    // hold, in memory or stored, as split (LayerPicture::plan: its bytes and
    // layout, drawing nothing), so that a plan of the work counts them as
    // the operations drawing them will hold them; then each has its own
    // again.
    class Planned {
    public:
        explicit Planned(LayerPictureReading const& reading);
        ~Planned();
        Planned(Planned const&) = delete;
        Planned& operator=(Planned const&) = delete;

    private:
        std::vector<std::pair<std::shared_ptr<SingleLayer>, std::shared_ptr<LayerPicture const>>>
            own;
    };

    // Decodes them as split (see ReadLayerPictures), side by side on up to
    // `threads` threads as far as the process's decoding room lets them in
    // (LayerPictureDecodingRoom) within what `room` gives their decoding
    // (outside a render, what it gives the full checks), and gives every
    // layer its picture. In a render (`room`), those split to be stored are
    // decoded into its store, and a picture found or known damaged (unless
    // the user chose to go on without it: GoingOnWithout), whose file was
    // written while it was read, or that is no picture where it was one when
    // last read, ends it (RenderFailure naming it); elsewhere its layers are
    // left a placeholder. A picture found damaged is then known so, while
    // its file is unchanged.
    void Read(std::function<void(double pixels)> const& rowsDecoded, int threads,
              LayerPictureRoom const* room);

private:
    struct Pictures;
    std::unique_ptr<Pictures> pictures;
};
