/*
 * Turns colour pixels into one float gray channel and bends that gray through the master tone
 * curve. The conversion mixes red, green and blue by percentage weights and, when there is colour
 * contrast, scales the mix by the pixel's hue and saturation. The curve pass works in place, so
 * the image must already hold gray when it starts. Both passes go row by row, testing for an abort
 * before a row and reporting progress after it.
 */
#include <QString>

#include "effects/ChannelMixerData.h"
#include "effects/FilmRenderValues.h"
#include "effects/ToneCurve.h"
#include "framework/ParameterKey.h"
#include "imaging/RowWalkProgress.h"
#include "imaging/ZkColorUtil.h"
#include "pipelines/BlackAndWhiteMainRenderStageTask.h"
#include "pipelines/BlackAndWhiteShapes.h"
#include "pipelines/FilmWorkingImage.h"

using BlackAndWhiteShapes::Clamp01;

namespace {

// How much the colour contrast pulls a pixel's gray down (blues) or up
// (yellows and greens) from its hue and saturation.
class ColorContrast {
public:
    // The initializer of bend reads the parameter c, not the member. A contrast of 0.5 gives a
    // midpoint of 0.55, and -0.5 gives 0.45.
    explicit ColorContrast(float c) : c(c), bend(c * 0.1f + 0.5f) {}

    // Without contrast both factors are exactly 1: no hue is needed.
    bool Off() const { return c == 0.0f; }

    // The gray of a pixel whose channels mix to `mixed`: the blue factor,
    // then the yellow-green factor, applied in that order.
    float Apply(float mixed, float hue, float saturation) const {
        float blue = 1.0f;
        if (hue >= 0.4583f && hue <= 0.75f) {
            // Maps the hue window to -0.5..0.5, so the parabola below is 1 at the window's middle
            // (hue about 0.604) and falls to 0 at both ends. The factor thus fades in without a
            // jump; the clamp catches rounding just below 0 at the ends.
            float const u = (hue - 0.4583f) / 0.2917f - 0.5f;
            float const d = bend(Clamp01(1.0f - 4.0f * u * u));
            // With c = 0.5 and both bends at 1 the factor is 0.5, which halves the gray. A
            // negative c turns it above 1 and brightens instead.
            blue = 1.0f - bend(saturation) * (d * c);
        }
        float yellowGreen = 1.0f;
        // This window overlaps the blue one from 0.4583 to 0.5, where both factors apply. Its peak
        // lies at hue 0.325.
        if (hue >= 0.15f && hue <= 0.5f) {
            float const u = (hue - 0.15f) / 0.35f - 0.5f;
            float const f = bend(Clamp01(1.0f - 4.0f * u * u));
            // Twice as strong as the blue factor: c = 0.5 with both bends at 1 doubles the gray.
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
void BlackAndWhiteMainRenderStageTask<T>::ConvertToGray(RenderParameters<T>* params,
                                                        ProgressRange& range, Image<float>& work) {
    if (!this->tileImage) return;
    using FilmWorkingImage::ToWorking;
    FilterParameters const& keys = *params->parameters;
    // The input is read with the tile's channel layout, so the two must agree on channel order.
    PixelOrganization const& layout = this->tileImage->organization;
    Image<T> const& input = *params->input;
    ChannelMixerData mixer;
    mixer.SetValueWithText(keys.GetParameter<QString>("BWcm"_key));
    // The mixer holds percentages: 40 becomes a weight of 0.4. Nothing here makes the three
    // weights add up to 1, which is why the mix is clamped later.
    float const r = static_cast<float>(mixer.red) * 0.01f;
    float const g = static_cast<float>(mixer.green) * 0.01f;
    float const b = static_cast<float>(mixer.blue) * 0.01f;
    ColorContrast const contrast(0.01f * static_cast<float>(keys.GetParameter<double>("IRco"_key)));
    bool const noColors = HasNoColors(layout);
    int const red = layout.ColorIndex(0);
    int const alpha = work.organization.hasAlpha ? work.organization.AlphaIndex() : -1;
    int const gray = work.organization.ColorIndex(0);

    // Pixels of the working image that lie outside the input are not written and keep what they
    // held.
    IntRect const walk = work.Bounds().Intersection(input.Bounds());
    RowWalkProgress progress(&range, walk, 0.0, 1.0);
    for (int y = walk.top; y < walk.bottom; ++y) {
        params->abortTester->TestThrow();
        T const* in = input.At(walk.left, y);
        float* out = work.At(walk.left, y);
        for (int x = walk.left; x < walk.right; ++x, in += input.pixelStep, out += work.pixelStep) {
            if (noColors) {
                // The single colour channel is taken over as it is, without mixer, contrast or
                // clamp.
                out[gray] = ToWorking(in[red]);
            } else if (contrast.Off()) {
                // Gives what the branch below would give with both factors at 1, but saves the hue
                // conversion for each pixel. Green and blue are expected right after red.
                out[gray] = Clamp01(r * ToWorking(in[red]) + g * ToWorking(in[red + 1]) +
                                    b * ToWorking(in[red + 2]));
            } else {
                double const rgb[3] = {ToWorking(in[red]), ToWorking(in[red + 1]),
                                       ToWorking(in[red + 2])};
                double hsb[3];
                ZkColorUtil::RGBtoHSB<double>(rgb, hsb);
                // Left unclamped until the contrast has been applied: a mix of 1.2 with a factor
                // of 0.5 ends at 0.6, where clamping first would give 0.5.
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

template <class T>
void BlackAndWhiteMainRenderStageTask<T>::ApplyCurve(RenderParameters<T>* params,
                                                     ProgressRange& range, Image<float>& work) {
    FilterParameters const& keys = *params->parameters;
    // A local copy, so the contrast set below does not reach the stored parameters.
    ToneCurve curve = FilmRenderValues::GetToneCurve(keys);
    // A push value of 2 adds about 0.67 to the curve's own contrast; with 0.5 there the sum is
    // 1.17 and is cut to 1.
    float const push = static_cast<float>(keys.GetParameter<double>("BWpu"_key) / 3.0);
    float contrast = push + curve.GetContrast(ToneCurve::kMaster);
    if (contrast < -1.0f) contrast = -1.0f;
    if (contrast > 1.0f) contrast = 1.0f;
    curve.SetContrast(ToneCurve::kMaster, contrast);
    // Tested only after the push is in the curve, so that a push still acts on an otherwise
    // neutral curve.
    if (!curve.CanAffectInput()) return;

    IntRect const& b = work.Bounds();
    RowWalkProgress progress(&range, b, 0.0, 1.0);
    for (int y = b.top; y < b.bottom; ++y) {
        params->abortTester->TestThrow();
        // Points at the gray sample and moves by whole pixels, so an alpha channel stays
        // untouched.
        float* p = work.At(b.left, y) + work.organization.ColorIndex(0);
        for (int x = b.left; x < b.right; ++x, p += work.pixelStep) {
            *p = curve.Sample(ToneCurve::kMaster, *p);
        }
        progress.RowDone();
    }
}

#define VELMO_BLACK_AND_WHITE_GRAY(T)                                                   \
    template void BlackAndWhiteMainRenderStageTask<T>::ConvertToGray(                   \
        RenderParameters<T>*, ProgressRange&, Image<float>&);                           \
    template void BlackAndWhiteMainRenderStageTask<T>::ApplyCurve(RenderParameters<T>*, \
                                                                  ProgressRange&, Image<float>&);
VELMO_BLACK_AND_WHITE_GRAY(unsigned char)
VELMO_BLACK_AND_WHITE_GRAY(unsigned short)
VELMO_BLACK_AND_WHITE_GRAY(float)
#undef VELMO_BLACK_AND_WHITE_GRAY
