/*
 * Assembles the Black and White look for one render: the working image, the ordered steps on it,
 * dust and the margin. The working object stands at both ends, first filling a gray image from the
 * source and at last toning that gray into the block, while the steps change the gray in between.
 * Nothing is rendered here; the operations are only built from the record's parameters, to be
 * applied later.
 */
#include "pipelines/BlackAndWhiteLook.h"

#include <memory>
#include <type_traits>

#include "effects/BlurAndSharpen.h"
#include "effects/ClampOperations.h"
#include "effects/GrayOperations.h"
#include "effects/ToneOperation.h"
#include "effects/Vignette.h"

namespace {

// What a Black and White working image holds around what its steps read.
constexpr int kGrayMargin = 2;

// The gray of each pixel of the block, one channel (and the block's alpha),
// toned with the two inks back into the block at the output intensity.
template <class T>
class GrayWorking : public FilmWorking<T> {
public:
    GrayWorking(FilterParameters const& parameters, float k)
        : gray(parameters), ink(parameters, k) {}

    // Alpha is present exactly when the block has it, so the working image's layout follows each
    // block.
    PixelOrganization Layout(PixelOrganization const& block) const override {
        return PixelOrganization(kColorSpaceGray, 1, block.hasAlpha, 1, 1);
    }
    void Fill(Image<T> const& source, Image<float>& working,
              OperationRun const& run) const override {
        gray.Apply(source, working, run);
    }
    // 8-bit samples, alpha too, come in within 0..1.
    bool FillsInRange() const override { return std::is_same_v<T, unsigned char>; }
    void Blend(Image<float> const& working, Image<T>& block,
               OperationRun const& run) const override {
        ink.Apply(working, block, run);
    }
    ProgressWeights const& FillProgress() const override { return gray.Progress(); }
    ProgressWeights const& BlendProgress() const override { return ink.Progress(); }

private:
    GrayConversionOperation<T> gray;
    InkToningOperation<T> ink;
};

}  // namespace

template <class T>
FilmLook<T> BlackAndWhiteLook(RenderRecord<T> const& record) {
    FilterParameters const& parameters = *record.parameters;
    OperationFrame const frame = OperationFrame::Of(record);
    FilmLook<T> look;
    look.working = std::make_shared<GrayWorking<T>>(parameters, OutputIntensity(record));
    // The order shapes the picture. The vignette comes before the curve, so its change is bent by
    // the curve too. The clamp follows sharpening, which can overshoot the range, and grain comes
    // last so that it is neither blurred nor sharpened.
    look.steps = {{std::make_shared<VignetteOperation>(parameters, frame)},
                  {std::make_shared<GrayCurveOperation>(parameters)},
                  {std::make_shared<GlowAndBlurOperation>(parameters, frame, false)},
                  {std::make_shared<SharpenOperation>(parameters, frame, false)},
                  {std::make_shared<GrayClampOperation>()},
                  {std::make_shared<GrayGrainOperation>(parameters, frame)}};
    // Kept apart from the steps because dust works on the toned block in its own sample type, not
    // on the float gray.
    look.dust.emplace(parameters, frame);
    look.margin = kGrayMargin;
    look.layer = record.scaledLayerRect;
    return look;
}

// The template's body is in this source file, so a further sample type needs its own line here to
// link.
template FilmLook<unsigned char> BlackAndWhiteLook(RenderRecord<unsigned char> const&);
template FilmLook<unsigned short> BlackAndWhiteLook(RenderRecord<unsigned short> const&);
template FilmLook<float> BlackAndWhiteLook(RenderRecord<float> const&);
