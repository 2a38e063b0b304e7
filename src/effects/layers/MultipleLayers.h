#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "effects/layers/SingleLayer.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"

class LayerPictureStore;

// Joins the items of the layer-list text.
extern QString const s_Delimiter;

// An ordered list of picture layers, drawn first to last, and the folder their
// relative file names live in. Its stored form is the layer-list text.
// Keeps: either no layers and a negative current index, or a current index
// that names a layer.
class MultipleLayers {
public:
    // The most layers a list holds, the same for a list read from a setting
    // file, a photo's stored set or a host and for one built layer by layer.
    // Each layer is scaled and blended over the whole photo; the factory looks
    // use one a list and a hand-made look a few, while a stored text may hold
    // tens of thousands. 64 leaves room for any look made by hand and keeps a
    // list's work to seconds on a full-size photo.
    static constexpr int kMaximumLayers = 64;

    // Starts as Reset leaves it.
    MultipleLayers();

    // A list of its own with the same layers, none of them shared: changing
    // one list leaves the other as it is. A picture once read never changes,
    // so the pictures are shared.
    MultipleLayers Copy() const;

    // No layers, current index -1, base folder the factory textures folder.
    void Reset();
    // Restores the invariant by resetting the whole list when it does not hold.
    void Sanitize();
    // Appends a new layer and makes it current: its index, or -1, changing
    // nothing, when the list is full.
    int AddNewLayer();
    bool IsFull() const { return Count() >= kMaximumLayers; }

    int GetCurrentIndex() const { return currentIndex_; }
    void SetCurrentIndex(int index) { currentIndex_ = index; }
    int Count() const { return static_cast<int>(layers_.size()); }
    // The caller passes a valid index.
    std::shared_ptr<SingleLayer> const& GetLayer(int index) const { return layers_[index]; }

    QString const& GetBaseFolder() const { return baseFolder_; }
    // For a list whose pictures live elsewhere than the factory textures.
    void SetBaseFolder(QString const& folder) { baseFolder_ = folder; }

    // Loads the pictures of the visible layers. A name must lie inside the base
    // folder (relative, never leaving it); any other name reads as unreadable.
    // Each picture file is decoded once, at its own size (see
    // ReadLayerPictures).
    void ReadImages();
    // Switches off every visible layer naming fileName (a picture found
    // unusable); whether there was one.
    bool SwitchOff(QString const& fileName);
    // Whether Composite draws anything: a visible layer draws.
    bool Draws() const;
    // Draws every visible layer, stretched over area, into image.
    void Composite(IntRect const& area, Image<float>& image) const;
    // The same, taking the scaled pictures from scaled (the rows of streamed
    // pictures provided there), or leaving them there.
    void Composite(IntRect const& area, Image<float>& image, ScaledLayerPictures& scaled) const;

    // The copy each layer draws from (SingleLayer::DrawsFromCopy) over area:
    // its picture and destination, and whether no later layer draws from it;
    // no picture for a layer that draws none or no copy.
    struct LayerCopy {
        std::shared_ptr<LayerPicture const> picture;
        IntRect destination;
        bool lastUse = false;
    };
    std::vector<LayerCopy> CopiesDrawn(IntRect const& area) const;

    QString GetValueAsText() const;
    // Refills the list in place, keeping the picture of every layer whose file
    // name is unchanged; does not load pictures. A text of more than
    // kMaximumLayers layers gives its first kMaximumLayers.
    void SetValueWithText(QString const& text);

private:
    bool ReadLayers(QStringList& items, int count);

    int currentIndex_ = -1;
    std::vector<std::shared_ptr<SingleLayer> > layers_;
    QString baseFolder_;
};

// What a render gives the pictures of its lists: its store of layer
// pictures, for those it does not hold in memory (LayerPictureReading), and
// the bytes their decoders may hold at once beside their rows, beyond which a
// decoder keeps what it holds whole aside in a scratch file by the store
// where it can (LayerPictureRows::aside) and `keepsAside` lets it, else
// waits.
struct LayerPictureRoom {
    std::shared_ptr<LayerPictureStore> store;
    std::size_t decodingBytesAtMost = 0;
    bool keepsAside = true;
    // Who holds the reservation in the process's ledger that counts these
    // pictures (the render), so that the cache does not count them again.
    void const* reservedBy = nullptr;
};

// Loads the pictures of the visible layers of every list into memory, at
// the size they are drawn stretched over area (an empty area: at their own
// size), through the cache of layer pictures, the pictures decoded side by
// side on up to `threads` threads as far as what their decoding holds at
// once allows: every layer that draws a file at one size shares one copy,
// decoded once, and a file that failed is not tried again for the other
// layers naming it; a picture that cannot be drawn leaves its layers a
// placeholder. rowsDecoded hears of each picture's rows as they are
// decoded, on the thread decoding it, and, with no pixels, the wait for a
// read racy with its file's stamp to settle (LayerPictureRace) and for room
// to decode in, so that a cancel it throws is heard then too. (A render
// reads its pictures in steps, settling its room first: LayerPictureReading.)
void ReadLayerPictures(std::vector<MultipleLayers*> const& lists, IntRect const& area = IntRect(),
                       std::function<void(double pixels)> const& rowsDecoded = {}, int threads = 1);

// The pixels ReadLayerPictures would decode to fill the lists from the texts
// (each list's text beside it), by the pictures' headers: none for a picture
// a list holds already under the same name, or the cache holds at that
// size. Where it may not read the files (on the window's thread), a picture
// whose header is not known yet counts the pixels it is drawn over.
double LayerPixelsToRead(std::vector<std::pair<MultipleLayers*, QString> > const& lists,
                         IntRect const& area, bool readsFiles = true);
