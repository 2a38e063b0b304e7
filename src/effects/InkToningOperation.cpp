#include <QString>

#include "effects/BlackAndWhiteShapes.h"
#include "effects/GrayOperations.h"
#include "effects/WorkingSamples.h"
#include "framework/ParameterKey.h"
#include "imaging/Pixel.h"
#include "imaging/RowWalkProgress.h"
#include "imaging/ZkColor.h"

using BlackAndWhiteShapes::Ramp;
using FilmWorkingImage::FromWorking;
using FilmWorkingImage::ToWorking;

// The two inks as the parameters give them: each one's colour, how strongly
// it tones and the gray it is centred on.
struct InkToning {
    struct Keys {
        ZkColor color;
        float strength;
        float position;

        Keys(FilterParameters const& keys, int colorKey, int strengthKey, int positionKey)
            : strength(static_cast<float>(keys.GetParameter<double>(strengthKey)) * 0.01f),
              position(static_cast<float>(keys.GetParameter<double>(positionKey)) * 0.01f) {
            color.SetComponentsFromText(keys.GetParameter<QString>(colorKey));
        }
    };

    Keys first, second;
};

namespace {

// Colour channels toned with the two inks where their weights add up to
// something, or the plain gray.
struct Toning {
    // One ink for tiles of a layout: its colour on the 0..1 scale of their
    // colour space.
    struct Ink {
        float color[3]{};
        float strength = 0.0f;
        float position = 0.0f;

        Ink() = default;
        Ink(InkToning::Keys const& keys, PixelOrganization const& layout)
            : strength(keys.strength), position(keys.position) {
            Pixel<float> pixel(PixelOrganization(layout.colorSpace, layout.colorChannels, false));
            keys.color.SetPixelUnit(pixel);
            for (int k = 0; k < 3; ++k) color[k] = pixel.Color(k);
        }

        // Rises over the half unit below the position, is 1 there and falls to 0
        // at 1 (positions below the middle) or half a unit above it.
        float Weight(float gray) const {
            float const end = position < 0.5f ? 1.0f : position + 0.5f;
            return strength * (Ramp(gray, position - 0.5f, position) - Ramp(gray, position, end));
        }

        // Channel k of the ink, lightened towards white by e.
        float Lightened(int k, double e) const {
            return static_cast<float>(static_cast<double>(1.0f - color[k]) * e) + color[k];
        }
    };

    Ink first, second;

    // Without strength neither ink weighs anything at any gray.
    bool None() const { return first.strength == 0.0f && second.strength == 0.0f; }

    void Tone(float gray, float* rgb) const {
        float const w1 = first.Weight(gray), w2 = second.Weight(gray);
        float const total = w2 + w1;
        float const amount = total < 1.0f ? total : 1.0f;
        if (!(static_cast<double>(amount) >= 0.0001)) {
            rgb[0] = rgb[1] = rgb[2] = gray;
            return;
        }
        float const ratio = w1 / total;
        double const e = static_cast<double>(gray) * 0.8;
        for (int k = 0; k < 3; ++k) {
            float const one = first.Lightened(k, e), two = second.Lightened(k, e);
            float const tone = (one - two) * ratio + two;
            rgb[k] = (tone - gray) * amount + gray;
        }
    }
};

}  // namespace

template <class T>
InkToningOperation<T>::InkToningOperation(FilterParameters const& keys, float k)
    : k(k),
      inks(std::make_shared<InkToning const>(
          InkToning{{keys, "BW1c"_key, "BW1s"_key, "BW1p"_key},
                    {keys, "BW2c"_key, "BW2s"_key, "BW2p"_key}})) {
    DeclareProgress({1.0});
}

template <class T>
void InkToningOperation<T>::Apply(Image<float> const& work, Image<T>& tile,
                                  OperationRun const& run) const {
    PixelOrganization const& layout = tile.organization;
    // Fewer than three colours take the gray as it is, inks or not.
    bool const toned = layout.colorSpace != kColorSpaceGray && layout.colorChannels >= 3;
    // Locals, which the stores into the tile cannot alias.
    float const k = this->k;
    Toning toning;
    if (toned) toning = {{inks->first, layout}, {inks->second, layout}};
    bool const inked = toned && !toning.None();
    int const first = layout.ColorIndex(0);
    int const gray = work.organization.ColorIndex(0);

    // Tile pixels the working image does not cover keep their source copy.
    IntRect const walk = tile.Bounds().Intersection(work.Bounds());
    ProgressRange range = run.Progress(*this, 0);
    RowWalkProgress progress(&range, walk, 0.0, 1.0);
    for (int y = walk.top; y < walk.bottom; ++y) {
        run.abort.TestThrow();
        float const* w = work.At(walk.left, y) + gray;
        T* out = tile.At(walk.left, y) + first;
        for (int x = walk.left; x < walk.right; ++x, w += work.pixelStep, out += tile.pixelStep) {
            float rgb[3] = {*w, *w, *w};
            if (inked) toning.Tone(*w, rgb);
            for (int c = 0; c < (toned ? 3 : 1); ++c) {
                float const o = ToWorking(out[c]);
                out[c] = FromWorking<T>(o + (rgb[c] - o) * k);
            }
        }
        progress.RowDone();
    }
}

template class InkToningOperation<unsigned char>;
template class InkToningOperation<unsigned short>;
template class InkToningOperation<float>;
