#include <cstddef>
#include <stdexcept>
#include <vector>

#include "effects/layers/LayerBlend.h"
#include "effects/layers/SingleLayer.h"
#include "imaging/ScaleImage.h"
#include "imaging/ScaleRowsAsTheyCome.h"

namespace {

// The picture's colour channels as the working image's: the same count is
// taken as is, gray is spread over every channel, colour becomes luminance
// on a gray image. Any other pairing has no sound reading and draws nothing.
enum class ColourMatch { kSame, kSpreadGray, kLuminance, kNone };

ColourMatch MatchColours(PixelOrganization const& picture, PixelOrganization const& image) {
    if (picture.colorChannels == image.colorChannels) return ColourMatch::kSame;
    if (picture.colorChannels == 1) return ColourMatch::kSpreadGray;
    if (picture.colorChannels >= 3 && image.colorChannels == 1) return ColourMatch::kLuminance;
    return ColourMatch::kNone;
}

// The picture's colour for working channel i of a pixel at s.
template <ColourMatch Match>
float PictureColour(unsigned char const* s, int i, PixelOrganization const& from) {
    if constexpr (Match == ColourMatch::kSame) {
        return s[from.ColorIndex(i)] / 255.0f;
    } else if constexpr (Match == ColourMatch::kSpreadGray) {
        return s[from.ColorIndex(0)] / 255.0f;
    } else {
        return (0.299f * s[from.ColorIndex(0)] + 0.587f * s[from.ColorIndex(1)] +
                0.114f * s[from.ColorIndex(2)]) /
               255.0f;
    }
}

// One row of pixels: s steps through the picture's pixels that lie over
// the working pixels w steps through.
template <int Mode, ColourMatch Match>
void BlendRow(unsigned char const* s, std::ptrdiff_t sStep, float* w, std::ptrdiff_t wStep,
              int count, PixelOrganization const& from, PixelOrganization const& to,
              float opacity) {
    int const colours = to.colorChannels;
    if constexpr (Match == ColourMatch::kSame) {
        // Colours packed alike on both sides with no alpha: the row is one
        // run of samples, which the loop takes several at a time.
        if (!from.hasAlpha && !to.hasAlpha && sStep == colours && wStep == colours) {
            int const samples = count * colours;
            for (int k = 0; k < samples; ++k) {
                float const c = s[k] / 255.0f;
                w[k] = w[k] + (BlendLayerValue(Mode, c, w[k]) - w[k]) * opacity;
            }
            return;
        }
    }
    for (int x = 0; x < count; ++x, s += sStep, w += wStep) {
        float const a = from.hasAlpha ? s[from.AlphaIndex()] / 255.0f : 1.0f;
        float const strength = a * opacity;
        for (int i = 0; i < colours; ++i) {
            float const c = PictureColour<Match>(s, i, from);
            float& value = w[to.ColorIndex(i)];
            value = value + (BlendLayerValue(Mode, c, value) - value) * strength;
        }
    }
}

template <int Mode>
auto RowBlender(ColourMatch match) {
    switch (match) {
        case ColourMatch::kSame:
            return &BlendRow<Mode, ColourMatch::kSame>;
        case ColourMatch::kSpreadGray:
            return &BlendRow<Mode, ColourMatch::kSpreadGray>;
        default:
            return &BlendRow<Mode, ColourMatch::kLuminance>;
    }
}

// Blends the scaled picture into every pixel of the image; place gives the
// picture pixel that lies over image pixel (x, y), and moves by the same
// step along every row.
template <class Place>
void BlendScaledPicture(Image<unsigned char> const& scaled, Image<float>& image, int mode,
                        float opacity, ColourMatch match, Place place) {
    // The mode and the colour pairing chosen once, so that each row's loop
    // is compiled for them.
    auto const blend = [&] {
        switch (mode) {
            case SingleLayer::kMultiply:
                return RowBlender<SingleLayer::kMultiply>(match);
            case SingleLayer::kScreen:
                return RowBlender<SingleLayer::kScreen>(match);
            case SingleLayer::kOverlay:
                return RowBlender<SingleLayer::kOverlay>(match);
            default:
                return RowBlender<SingleLayer::kNormal>(match);
        }
    }();
    IntRect const bounds = image.Bounds();
    int const width = bounds.Width();
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        auto const [px, py] = place(bounds.left, y);
        unsigned char const* s = scaled.At(px, py);
        std::ptrdiff_t step = 0;
        if (width > 1) {
            auto const [nx, ny] = place(bounds.left + 1, y);
            step = scaled.At(nx, ny) - s;
        }
        blend(s, step, image.At(bounds.left, y), image.pixelStep, width, scaled.organization,
              image.organization, opacity);
    }
}

// The picture held at its own size, as a view: a scaled copy made for
// another area stands in as the picture it was made from.
Image<unsigned char> AsWholePicture(LayerPicture const& picture) {
    Image<unsigned char> const& pixels = *picture.pixels;
    if (!picture.Scaled()) return pixels.View();
    IntRect const own(0, 0, pixels.Bounds().Width(), pixels.Bounds().Height());
    return Image<unsigned char>(pixels.organization,
                                ZkImageBuffer(pixels.buffer.data, pixels.buffer.rowBytes, own, 1,
                                              pixels.organization.totalChannels));
}

// A picture not held over its destination scaled onto it over bounds, by
// the pass left to it (the whole scale for a picture held at its own size):
// the rows and columns of it that the scale reads, a view of them held or
// read from the store, scaled as they come.
Image<unsigned char> ScaledFromHeld(LayerPicture const& picture, IntRect const& destination,
                                    IntRect const& bounds) {
    PixelOrganization const layout = picture.Layout();
    Image<unsigned char> pixels(layout, bounds);
    IntRect const held = picture.HeldBounds();
    ZkImageUtils::SincPass const pass =
        picture.Scaled() ? LayerPicturePassesFor(picture.width, picture.height, destination).drawn
                         : ZkImageUtils::SincPass();
    ZkImageUtils::SincScaleAsRowsCome<unsigned char> scale(pixels, held, layout.totalChannels, held,
                                                           destination, pass);
    IntRect const read(held.left + scale.FirstColumnRead(), held.top + scale.FirstRowRead(),
                       held.left + scale.LastColumnRead() + 1, held.top + scale.LastRowRead() + 1);
    if (read.IsEmpty()) return pixels;
    Image<unsigned char> const rows = picture.Pixels(read);
    scale.Skip(read.top - held.top);
    for (int y = read.top; y < read.bottom; ++y) scale.PushColumns(rows.At(read.left, y));
    return pixels;
}

}  // namespace

Image<unsigned char> const* ScaledLayerPictures::Get(
    std::shared_ptr<LayerPicture const> const& picture, IntRect const& destination,
    IntRect const& bounds) {
    for (Scaled const& made : scaled_) {
        if (made.picture == picture && made.destination == destination &&
            made.pixels.Bounds() == bounds) {
            return &made.pixels;
        }
    }
    bool const heldFor = picture->Scaled() && picture->destination == destination;
    if (picture->IsStored() || (heldFor && !picture->DrawnAsHeld())) {
        // Stored or held for another destination, it cannot be drawn here.
        if (picture->Scaled() && !heldFor) return nullptr;
        if (picture->DrawnAsHeld()) {
            // Stored at the size it is drawn, it is read as it lies.
            if (!bounds.EnclosedBy(destination)) return nullptr;
            scaled_.push_back({picture, destination, picture->Pixels(bounds)});
        } else {
            scaled_.push_back(
                {picture, destination, ScaledFromHeld(*picture, destination, bounds)});
        }
        return &scaled_.back().pixels;
    }
    Image<unsigned char> const whole = AsWholePicture(*picture);
    Image<unsigned char> pixels(whole.organization, bounds);
    ZkImageUtils::ScaleImage(pixels, whole, whole.Bounds(), destination,
                             ZkImageUtils::kInterpolateSinc);
    scaled_.push_back({picture, destination, std::move(pixels)});
    return &scaled_.back().pixels;
}

void ScaledLayerPictures::Drop(std::shared_ptr<LayerPicture const> const& picture,
                               IntRect const& destination) {
    scaled_.remove_if([&](Scaled const& made) {
        return made.picture == picture && made.destination == destination;
    });
}

bool SingleLayer::DrawsFromCopy(IntRect const& area) const {
    if (!picture_ || !picture_->IsHeld() || !picture_->DrawnAsHeld()) return true;
    return picture_->destination !=
           LayerPictureDestination(area, picture_->width, picture_->height, MayTurn());
}

void SingleLayer::Composite(IntRect const& area, Image<float>& image) const {
    ScaledLayerPictures scaled;
    Composite(area, image, scaled);
}

void SingleLayer::Composite(IntRect const& area, Image<float>& image,
                            ScaledLayerPictures& scaled) const {
    if (!Draws()) return;
    LayerPicture const& picture = *picture_;
    if (picture.plan) throw std::logic_error("A layer picture not yet decoded was drawn.");
    IntRect const bounds = image.Bounds();
    if (area.IsEmpty() || bounds.IsEmpty() || picture.width <= 0 || picture.height <= 0) return;

    bool const turns = LayerPictureTurns(area, picture.width, picture.height, MayTurn());
    // A quarter turn clockwise: the picture is scaled into the area with x and
    // y exchanged, and its pixel (x', y') lies over (area.right - 1 - y', x').
    IntRect const destination =
        LayerPictureDestination(area, picture.width, picture.height, MayTurn());
    IntRect const over = turns ? IntRect(bounds.top, area.right - bounds.right, bounds.bottom,
                                         area.right - bounds.left)
                               : bounds;
    // A picture held scaled onto this destination already is drawn as it is.
    bool const held = !DrawsFromCopy(area) && over.EnclosedBy(picture.destination);
    Image<unsigned char> const* const made =
        held ? nullptr : scaled.Get(picture_, destination, over);
    if (!held && !made) return;
    Image<unsigned char> const pixels =
        held ? Image<unsigned char>(*picture.pixels, over) : made->View();
    ColourMatch const match = MatchColours(pixels.organization, image.organization);
    if (match == ColourMatch::kNone) return;
    if (!turns) {
        BlendScaledPicture(pixels, image, blendMode_, opacity_, match,
                           [](int x, int y) { return std::pair(x, y); });
        return;
    }
    int const right = area.right;
    BlendScaledPicture(pixels, image, blendMode_, opacity_, match,
                       [right](int x, int y) { return std::pair(y, right - 1 - x); });
}
