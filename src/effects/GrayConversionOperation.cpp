/*
 * Turns each source pixel into one float gray in the working image. The constructor reads the
 * mixer and contrast parameters once and scales them by 0.01; Apply then walks the pixels that
 * both images cover, a row at a time. Each pixel takes one of three ways: a source without three
 * colours is copied, a plain mix is weighted and clamped, and a mix with contrast also goes
 * through HSB and ColorContrast before the clamp. Apply changes no member, so the operation itself
 * holds nothing that one run could leave behind for the next.
 */
#include <QString>

#include "effects/BlackAndWhiteShapes.h"
#include "effects/ChannelMixerData.h"
#include "effects/GrayOperations.h"
#include "effects/WorkingSamples.h"
#include "framework/ParameterKey.h"
#include "imaging/RowWalkProgress.h"
#include "imaging/ZkColorUtil.h"

using BlackAndWhiteShapes::Clamp01;

namespace {

// How much the colour contrast pulls a pixel's gray down (blues) or up
// (yellows and greens) from its hue and saturation.
class ColorContrast {
public:
    // The contrast also moves the midpoint of the curve that bends band position and saturation:
    // 0.5 gives a midpoint of 0.55.
    explicit ColorContrast(float c) : c(c), bend(c * 0.1f + 0.5f) {}

    // Without contrast both factors are exactly 1: no hue is needed.
    bool Off() const { return c == 0.0f; }

    // The gray of a pixel whose channels mix to `mixed`: the blue factor,
    // then the yellow-green factor, applied in that order.
    float Apply(float mixed, float hue, float saturation) const {
        float blue = 1.0f;
        if (hue >= 0.4583f && hue <= 0.75f) {
            // u runs from -0.5 to 0.5 across the band, so the parabola is 0 at both edges and 1 at
            // the centre, near hue 0.604.
            float const u = (hue - 0.4583f) / 0.2917f - 0.5f;
            float const d = bend(Clamp01(1.0f - 4.0f * u * u));
            blue = 1.0f - bend(saturation) * (d * c);
        }
        float yellowGreen = 1.0f;
        if (hue >= 0.15f && hue <= 0.5f) {
            // This band overlaps the blue one from 0.4583 to 0.5, where both factors apply.
            // Contrast weighs double here: at 0.5, with f and the bent saturation both 1, this
            // factor is 2 while the blue one would be 0.5.
            float const u = (hue - 0.15f) / 0.35f - 0.5f;
            float const f = bend(Clamp01(1.0f - 4.0f * u * u));
            yellowGreen = (2.0f * c) * f * bend(saturation) + 1.0f;
        }
        return mixed * blue * yellowGreen;
    }

private:
    float c;
    BlackAndWhiteShapes::Midpoint bend;
};

// Sources with fewer than three colours have no red, green and blue to mix.
bool HasNoColors(PixelOrganization const& layout) {
    return layout.colorSpace == kColorSpaceGray || layout.colorChannels < 3;
}

}  // namespace

template <class T>
GrayConversionOperation<T>::GrayConversionOperation(FilterParameters const& keys) {
    ChannelMixerData mixer;
    mixer.SetValueWithText(keys.GetParameter<QString>("BWcm"_key));
    // The weights are not normalised here, so a sum above 1 brightens the picture until Apply's
    // clamp cuts it.
    red = static_cast<float>(mixer.red) * 0.01f;
    green = static_cast<float>(mixer.green) * 0.01f;
    blue = static_cast<float>(mixer.blue) * 0.01f;
    contrast = 0.01f * static_cast<float>(keys.GetParameter<double>("IRco"_key));
    DeclareProgress({1.0});
}

template <class T>
void GrayConversionOperation<T>::Apply(Image<T> const& input, Image<float>& work,
                                       OperationRun const& run) const {
    using FilmWorkingImage::ToWorking;
    float const r = red, g = green, b = blue;
    ColorContrast const contrast(this->contrast);
    PixelOrganization const& layout = input.organization;
    bool const noColors = HasNoColors(layout);
    int const first = layout.ColorIndex(0);
    // -1 marks a working image without alpha; where it has alpha, the input is expected to have it
    // too.
    int const alpha = work.organization.hasAlpha ? work.organization.AlphaIndex() : -1;
    int const gray = work.organization.ColorIndex(0);

    // Both row pointers start at walk.left, so the walk must lie within both images.
    IntRect const walk = work.Bounds().Intersection(input.Bounds());
    ProgressRange range = run.Progress(*this, 0);
    RowWalkProgress progress(&range, walk, 0.0, 1.0);
    for (int y = walk.top; y < walk.bottom; ++y) {
        run.abort.TestThrow();
        T const* in = input.At(walk.left, y);
        float* out = work.At(walk.left, y);
        for (int x = walk.left; x < walk.right; ++x, in += input.pixelStep, out += work.pixelStep) {
            if (noColors) {
                out[gray] = ToWorking(in[first]);
            } else if (contrast.Off()) {
                out[gray] = Clamp01(r * ToWorking(in[first]) + g * ToWorking(in[first + 1]) +
                                    b * ToWorking(in[first + 2]));
            } else {
                double const rgb[3] = {ToWorking(in[first]), ToWorking(in[first + 1]),
                                       ToWorking(in[first + 2])};
                double hsb[3];
                ZkColorUtil::RGBtoHSB<double>(rgb, hsb);
                // The mix stays unclamped until the factors are applied: 1.2 with a blue factor of
                // 0.5 gives 0.6, where clamping first would give 0.5.
                float const mixed = r * static_cast<float>(rgb[0]) +
                                    g * static_cast<float>(rgb[1]) + b * static_cast<float>(rgb[2]);
                out[gray] = Clamp01(
                    contrast.Apply(mixed, static_cast<float>(hsb[0]), static_cast<float>(hsb[1])));
            }
            if (alpha >= 0) out[alpha] = ToWorking(in[layout.AlphaIndex()]);
        }
        progress.RowDone();
    }
}

// The template bodies are defined in this source file, so each sample type in use needs its
// instantiation here, matching the extern declarations in the header.
template class GrayConversionOperation<unsigned char>;
template class GrayConversionOperation<unsigned short>;
template class GrayConversionOperation<float>;
