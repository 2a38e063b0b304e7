#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "effects/layers/LayerPicture.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"

// The pictures of layers scaled over the part of the layer's area that one
// image covers, as the layers blend them: each picture scaled onto each
// destination once (a stored one read from its store), shared by every
// layer that draws it there, for as long as the copies live.
class ScaledLayerPictures {
public:
    // The picture scaled (or read) onto destination over bounds, made unless
    // made already; null for a picture stored at a size it is not drawn at.
    Image<unsigned char> const* Get(std::shared_ptr<LayerPicture const> const& picture,
                                    IntRect const& destination, IntRect const& bounds);
    // Lets go of the copies of the picture onto destination: no layer still
    // to draw takes them.
    void Drop(std::shared_ptr<LayerPicture const> const& picture, IntRect const& destination);
    // The copies made.
    std::size_t Count() const { return scaled_.size(); }

private:
    struct Scaled {
        std::shared_ptr<LayerPicture const> picture;
        IntRect destination;
        Image<unsigned char> pixels;
    };
    std::list<Scaled> scaled_;
};

// One picture laid over the photo: which file, how it blends, whether it may
// turn to follow the photo's orientation, and the picture once it is read.
class SingleLayer {
public:
    enum BlendMode : int { kNormal = 0, kMultiply = 1, kScreen = 2, kOverlay = 3 };
    enum ResizeMode : int { kUnconstrained = 0, kNoRotate = 1 };

    void Reset();
    void Sanitize() {}

    int GetBlendMode() const { return blendMode_; }
    void SetBlendMode(int mode) { blendMode_ = mode; }
    int GetResizeMode() const { return resizeMode_; }
    void SetResizeMode(int mode) { resizeMode_ = mode; }
    float GetOpacity() const { return opacity_; }
    void SetOpacity(float opacity) { opacity_ = opacity; }
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    // Carried through the text form; no render reads them.
    float GetFurtherNumber(int i) const { return further_[i]; }
    void SetFurtherNumber(int i, float value) { further_[i] = value; }

    QString const& GetFilename() const { return fileName_; }
    // A different name makes the next read replace the picture.
    void SetFilename(QString const& name);
    bool IsLoaded() const { return loaded_; }
    std::shared_ptr<LayerPicture const> const& GetPicture() const { return picture_; }
    // A picture made in memory stands for the file's until the name changes.
    void SetPicture(std::shared_ptr<Image<unsigned char> > picture) {
        SetPicture(picture ? LayerPicture::Whole(std::move(picture)) : nullptr);
    }
    void SetPicture(std::shared_ptr<LayerPicture const> picture) {
        picture_ = std::move(picture);
        loaded_ = picture_ != nullptr;
    }
    // Stands `picture` in for the layer's, whether it is loaded left as it
    // is: a render plans its work with the pictures it is yet to decode.
    void StandIn(std::shared_ptr<LayerPicture const> picture) { picture_ = std::move(picture); }

    // Reads the picture unless it is already loaded, from the cache of layer
    // pictures (LayerPictureCache), at the size it is drawn stretched over
    // area (an empty area: at its own size). An unreadable picture, or an
    // empty path (a name refused before the read), leaves a transparent
    // placeholder and makes the layer invisible, so that nothing is drawn;
    // memory short is thrown (std::bad_alloc), not taken for no picture.
    void ReadImage(QString const& path, IntRect const& area = IntRect(),
                   std::function<void(double pixels)> const& rowsDecoded = {});
    // Whether the picture turns a quarter to follow its area.
    bool MayTurn() const { return resizeMode_ != kNoRotate; }

    // Whether drawing the picture over area takes a copy of it scaled (or
    // read from a store) over the image, rather than the picture as held.
    bool DrawsFromCopy(IntRect const& area) const;
    // Whether Composite draws anything: a picture and a known blend mode.
    bool Draws() const { return picture_ && blendMode_ >= kNormal && blendMode_ <= kOverlay; }
    // Stretches the picture over area and blends it into the part of image
    // inside it. Mode outside Normal..Overlay, or no picture: nothing drawn.
    void Composite(IntRect const& area, Image<float>& image) const;
    // The same, taking the scaled picture from scaled, or leaving it there.
    void Composite(IntRect const& area, Image<float>& image, ScaledLayerPictures& scaled) const;

    // The layer's seven items of the layer-list text.
    void AppendValueToStringList(QStringList& items) const;
    // Reads and removes seven items; with fewer left it changes nothing.
    void SetValueFromStringList(QStringList& items);

private:
    void UsePlaceholder();

    int blendMode_ = kNormal;
    int resizeMode_ = kUnconstrained;
    float opacity_ = 1.0f;
    bool visible_ = false;
    float further_[2] = {0.0f, 0.0f};
    QString fileName_;
    bool loaded_ = false;
    std::shared_ptr<LayerPicture const> picture_;
};
