#include "pipelines/ColorFilmMainRenderStageTask.h"

#include <algorithm>

#include "effects/BlurAndSharpen.h"
#include "effects/DustAndScratches.h"
#include "effects/FilmRenderValues.h"
#include "effects/ToneCurve.h"
#include "effects/Vignette.h"
#include "framework/ParameterKey.h"
#include "framework/RenderStage.h"
#include "imaging/ImageMasking.h"
#include "imaging/RowWalkProgress.h"
#include "pipelines/ColorFilmInputMargin.h"
#include "pipelines/ColorFilmProgressShares.h"
#include "pipelines/ColorFilmRenderPipeline.h"
#include "pipelines/FilmWorkingImage.h"

namespace {

// Stands in for a task that was given no progress sink.
class NoProgress : public ProgressUpdateSink {
public:
    void Update(double) override {}
};

}  // namespace

template <class T>
SharedParameters<T> const& ColorFilmMainRenderStageTask<T>::Layers() const {
    return *static_cast<ColorFilmRenderPipeline<T>*>(this->stage->pipeline)->GetSharedParameters();
}

template <class T>
void ColorFilmMainRenderStageTask<T>::ProcessSquare(bool dust, WorkingSteps const& steps) {
    if (!this->tileImage) return;
    RenderParameters<T>* const params = this->parameters;
    params->abortTester->TestThrow();
    Image<T>& tile = *this->tileImage;
    Image<T> const& input = *params->input;
    tile.buffer.CopyFrom(tile.Bounds(), input.buffer);

    FilterParameters const& parameters = *params->parameters;
    ColorFilmProgressShares const shares(parameters);
    NoProgress none;
    ProgressUpdateSink* const sink = this->progress ? this->progress.get() : &none;
    StepRange const range = [&](ColorFilmProgressShares::Share share) {
        return ProgressRange(sink, shares.From(share), shares.To(share));
    };
    int const margin = ColorFilmInputMargin::Margin(parameters, params->documentRect,
                                                    params->scaledLayerRect, params->downscale);
    IntRect const workingRect = FilmWorkingImage::WorkingRect(tile.Bounds(), margin, *params);
    if (!workingRect.IsEmpty()) {
        Image<float> working(tile.organization, workingRect);
        FilmWorkingImage::Fill(input, working);
        steps(working, range);
        FilmWorkingImage::BlendIntoTile(working, tile, FilmWorkingImage::OutputIntensity(*params));
    }
    if (dust) DustAndScratches<T>(params, range(ColorFilmProgressShares::kDustAndScratches), tile);
    if (params->mask) ZkImageUtils::Mask<T>(tile.Bounds(), input, *params->mask, tile);
}

template <class T>
void ColorFilmMainRenderStageTask<T>::Process() {
    RenderParameters<T>* const params = this->parameters;
    ProcessSquare(true, [&](Image<float>& working, StepRange const& range) {
        SharedParameters<T> const& layers = Layers();
        layers.multipleExposureLayers.Composite(params->scaledLayerRect, working);
        layers.lightLeakLayers.Composite(params->scaledLayerRect, working);
        Vignette<T>(params, range(ColorFilmProgressShares::kVignette), working);
        ProgressRange filmStrip = range(ColorFilmProgressShares::kFilmStrip);
        FilmStrip(params, filmStrip, working);
        ProgressRange tone = range(ColorFilmProgressShares::kTone);
        GammaAndCurve(params, tone, working);
        ProgressRange colorFilter = range(ColorFilmProgressShares::kColorFilter);
        ColorFilter(params, colorFilter, working);
        ProgressRange blur = range(ColorFilmProgressShares::kBlur);
        ProgressRange sharpen = range(ColorFilmProgressShares::kSharpen);
        BlurAndSharpen<T>(params, blur, sharpen, working, true);
        FilmWorkingImage::ClampColors(working);
        ImageResize(params, working);
        ProgressRange grain = range(ColorFilmProgressShares::kGrain);
        Grain(params, grain, working);
        layers.textureAndFrameLayers.Composite(params->scaledLayerRect, working);
    });
}

template <class T>
void ColorFilmMainRenderStageTask<T>::GammaAndCurve(RenderParameters<T>* params,
                                                    ProgressRange& range, Image<float>& image) {
    FilterParameters const& parameters = *params->parameters;
    ToneCurve curve = FilmRenderValues::GetToneCurve(parameters);
    float const push = static_cast<float>(parameters.GetParameter<double>("BWpu"_key) / 3.0);
    float contrast = curve.GetContrast(ToneCurve::kMaster) + push;
    if (contrast < -1.0f) contrast = -1.0f;
    if (contrast > 1.0f) contrast = 1.0f;
    curve.SetContrast(ToneCurve::kMaster, contrast);
    if (!curve.CanAffectInput()) return;

    PixelOrganization const& layout = image.organization;
    int const red = layout.ColorIndex(0);
    // A gray picture has no green or blue to sample.
    int const colors = std::min(3, layout.colorChannels);
    IntRect const& b = image.Bounds();
    RowWalkProgress progress(&range, b, 0.0, 1.0);
    for (int y = b.top; y < b.bottom; ++y) {
        params->abortTester->TestThrow();
        float* p = image.At(b.left, y) + red;
        for (int x = b.left; x < b.right; ++x, p += image.pixelStep) {
            for (int c = 0; c < colors; ++c) {
                p[c] = curve.Sample(static_cast<ToneCurve::enChannel>(ToneCurve::kRed + c), p[c]);
            }
            for (int c = 0; c < colors; ++c) p[c] = curve.Sample(ToneCurve::kMaster, p[c]);
        }
        progress.RowDone();
    }
}

template class ColorFilmMainRenderStageTask<unsigned char>;
template class ColorFilmMainRenderStageTask<unsigned short>;
template class ColorFilmMainRenderStageTask<float>;
