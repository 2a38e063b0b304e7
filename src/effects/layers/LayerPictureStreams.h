#pragma once

#include <QString>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "effects/layers/LayerPicture.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"

class MultipleLayers;
class ScaledLayerPictures;

// The layer pictures of a render read as streams while its bands move down.
// Where the pictures the lists of a render name would take more than the
// cache of layer pictures keeps (LayerPictureCache::BytesAtMost) held at
// the size they are drawn, a picture that can be read by rows and is drawn
// unturned is not held: its file is read again on every pass of the render
// over the image, from the top, its rows scaled onto the rows of its
// destination that the layers blend next. Only its decoder, its scaler's
// rows and one band of its scaled rows are held at a time. Every list of the
// render drawing a picture at one size shares its stream. The bands must
// come in order from the top (a step that draws streamed pictures takes its
// rows in order, FilmOperation::RowsInOrder).
class LayerPictureStreams {
public:
    // A list a look draws, with the text the render fills it from.
    struct NamedList {
        MultipleLayers const* list;
        QString text;
    };

    // Streams for the lists a look draws, in their order, over `area`; none
    // where the pictures they name fit in LayerPictureCache::BytesAtMost
    // held at the size they are drawn (by their headers), or none can be
    // read as a stream.
    static std::shared_ptr<LayerPictureStreams> For(std::vector<NamedList> const& lists,
                                                    IntRect const& area);
    ~LayerPictureStreams();

    // The picture a layer naming the file at path holds when it is read as
    // a stream, the same for every list; none where it is not (it turns,
    // or cannot be read by rows).
    std::shared_ptr<LayerPicture const> Streamed(QString const& path, bool mayTurn) const;

    // The pixels of the pictures `list` is the first of the lists to stream,
    // at their own size: what its step decodes.
    double PixelsStreamedBy(MultipleLayers const* list) const;
    // What the streams of those pictures hold at most.
    std::size_t BytesHeldBy(MultipleLayers const* list) const;
    // The rows of a band: as many as the streams' rows of every picture may
    // take together, in steps of 16, no fewer than 16.
    int BandRows() const { return bandRows; }
    // Whether the list holds a streamed picture that a visible layer draws.
    static bool Streams(MultipleLayers const& list);

    // Makes the rows of every streamed picture of the list over `rows` of
    // the layer ready, the streams advanced in parallel on up to `threads`;
    // rows above those made last start a stream again from the top of its
    // file. Throws std::runtime_error where a picture is found damaged,
    // which the cache of layer pictures then holds for no picture.
    void Advance(MultipleLayers const& list, IntRect const& rows, int threads);
    // Lets go of the streams of the list's pictures.
    void Close(MultipleLayers const& list);
    // The rows of the list's streamed pictures over `image` into `scaled`,
    // made ready first where they are not (rows not given in order: each
    // such call reads the pictures again from the top). They stay while the
    // lock answered is held.
    std::shared_lock<std::shared_mutex> Provide(MultipleLayers const& list,
                                                Image<float> const& image,
                                                ScaledLayerPictures& scaled, int threads);

private:
    struct Stream;
    struct Planned {
        double pixels = 0.0;
        std::size_t bytes = 0;
    };

    explicit LayerPictureStreams(IntRect const& area);
    // The streamed pictures the visible layers of a list draw, each once.
    static std::vector<std::shared_ptr<LayerPicture const>> StreamedPictures(
        MultipleLayers const& list);
    bool Ready(MultipleLayers const& list, IntRect const& bounds) const;
    // Whether every pixel of the picture is gray, decoding it whole once.
    bool AllGray(LayerPicture const& picture);

    IntRect const area;
    int bandRows = 16;
    std::map<MultipleLayers const*, Planned> planned;
    std::map<QString, std::shared_ptr<LayerPicture const>> pictures;

    std::shared_mutex lock;
    std::map<LayerPicture const*, std::unique_ptr<Stream>> streams;
    std::mutex grayLock;
    std::map<QString, bool> gray;
};
