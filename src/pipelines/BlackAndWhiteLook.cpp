#include "pipelines/BlackAndWhiteLook.h"

#include <memory>
#include <type_traits>

#include "effects/BlurAndSharpen.h"
#include "effects/ClampOperations.h"
#include "effects/GrayOperations.h"
#include "effects/ToneOperation.h"
#include "effects/Vignette.h"

namespace {

// Where each part of a Black and White task reports within its progress;
// the gaps after the vignette and the tone curve stay unreported.
constexpr ProgressSpan kGray{0.0, 0.075};
constexpr ProgressSpan kVignette{0.075, 0.15};
constexpr ProgressSpan kCurve{0.2, 0.3};
constexpr ProgressSpan kBlur{0.35, 0.4};
constexpr ProgressSpan kSharpen{0.4, 0.6};
constexpr ProgressSpan kGrain{0.6, 0.8};
constexpr ProgressSpan kInk{0.8, 0.9};
constexpr ProgressSpan kDust{0.9, 1.0};

// What a Black and White working image holds around what its steps read.
constexpr int kGrayMargin = 2;

// The gray of each pixel of the block, one channel (and the block's alpha),
// toned with the two inks back into the block at the output intensity.
template <class T>
class GrayWorking : public FilmWorking<T> {
public:
    GrayWorking(FilterParameters const& parameters, float k)
        : gray(parameters), ink(parameters, k) {}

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
    look.steps = {
        {std::make_shared<VignetteOperation>(parameters, frame), {kVignette}},
        {std::make_shared<GrayCurveOperation>(parameters), {kCurve}},
        {std::make_shared<BlurAndSharpenOperation>(parameters, frame, false), {kBlur, kSharpen}},
        {std::make_shared<GrayClampOperation>(), {}},
        {std::make_shared<GrayGrainOperation>(parameters, frame), {kGrain}}};
    look.dust.emplace(parameters, frame);
    look.filled = kGray;
    look.blended = kInk;
    look.dusted = kDust;
    look.margin = kGrayMargin;
    look.layer = record.scaledLayerRect;
    return look;
}

template FilmLook<unsigned char> BlackAndWhiteLook(RenderRecord<unsigned char> const&);
template FilmLook<unsigned short> BlackAndWhiteLook(RenderRecord<unsigned short> const&);
template FilmLook<float> BlackAndWhiteLook(RenderRecord<float> const&);
