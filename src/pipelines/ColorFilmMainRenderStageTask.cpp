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
#include "imaging/ParallelFor.h"
#include "imaging/RowWalkProgress.h"
#include "pipelines/ColorFilmInputMargin.h"
#include "pipelines/ColorFilmProgressShares.h"
#include "pipelines/ColorFilmRenderPipeline.h"
#include "pipelines/FilmWorkingImage.h"
#include "pipelines/SharedParameters.h"

namespace {

// Stands in for a task that was given no progress sink, and for the bands
// of a step, whose progress the task reports when the step ends.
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
void ColorFilmMainRenderStageTask<T>::ProcessBlock(bool dust,
                                                   std::vector<WorkingStep> const& steps) {
    if (!this->tileImage) return;
    RenderParameters<T> params = *this->parameters;
    params.threads = threads;
    params.abortTester->TestThrow();
    Image<T>& tile = *this->tileImage;
    Image<T> const& input = *params.input;
    IntRect const& block = tile.Bounds();
    ForEachRowBand(block, threads,
                   [&](IntRect const& band) { tile.buffer.CopyFrom(band, input.buffer); });

    FilterParameters const& parameters = *params.parameters;
    ColorFilmProgressShares const shares(parameters);
    NoProgress none;
    ProgressUpdateSink* const sink = this->progress ? this->progress.get() : &none;
    StepRange const range = [&](Share share) {
        return ProgressRange(sink, shares.From(share), shares.To(share));
    };
    StepRange const silent = [&](Share) { return ProgressRange(&none, 0.0, 1.0); };
    int const margin = ColorFilmInputMargin::Margin(parameters, params.documentRect,
                                                    params.scaledLayerRect, params.downscale);
    IntRect workingRect = FilmWorkingImage::WorkingRect(block, margin, params);
    // The stage's margin covers a resize of any block; this block's steps
    // need its own resize's source, and around it what the blurs reach.
    auto const resize =
        std::find_if(steps.begin(), steps.end(), [](WorkingStep const& s) { return s.resizes; });
    IntRect const reads = resize == steps.end() ? block : ResizeSource(params, block);
    workingRect.Intersect(reads.IsEmpty()
                              ? block
                              : reads
                                    .Expanded(ColorFilmInputMargin::EffectsMargin(
                                        parameters, params.documentRect, params.downscale))
                                    .Union(block));
    if (!workingRect.IsEmpty()) {
        Image<float> working(tile.organization, workingRect);
        ForEachRowBand(workingRect, threads, [&](IntRect const& band) {
            Image<float> part(working, band);
            FilmWorkingImage::Fill(input, part);
        });
        auto const last = std::find_if(steps.rbegin(), steps.rend(),
                                       [](WorkingStep const& s) { return s.readsNeighbours; });
        std::size_t const firstBlockOnly = static_cast<std::size_t>(steps.rend() - last);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            WorkingStep const& step = steps[i];
            if (step.readsNeighbours) {
                step.run(&params, range, working);
                continue;
            }
            // Only the block's pixels are blended back: past the last step
            // that reads them, the margin's pixels serve nothing.
            IntRect const area =
                i >= firstBlockOnly ? workingRect.Intersection(block) : workingRect;
            ForEachRowBand(area, threads, [&](IntRect const& band) {
                Image<float> part(working, band);
                step.run(&params, silent, part);
            });
            if (step.share) range(*step.share).Update(1.0);
        }
        float const k = FilmWorkingImage::OutputIntensity(params);
        ForEachRowBand(block, threads, [&](IntRect const& band) {
            Image<T> part(tile, band);
            FilmWorkingImage::BlendIntoTile(working, part, k);
        });
    }
    ForEachRowBand(block, threads, [&](IntRect const& band) {
        Image<T> part(tile, band);
        if (dust)
            DustAndScratches<T>(&params, silent(ColorFilmProgressShares::kDustAndScratches), part);
        if (params.mask) ZkImageUtils::Mask<T>(band, input, *params.mask, part);
    });
    if (dust) range(ColorFilmProgressShares::kDustAndScratches).Update(1.0);
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::LayersStep(MultipleLayers const& layers) -> WorkingStep {
    return {false, std::nullopt,
            [&layers](RenderParameters<T>* params, StepRange const&, Image<float>& image) {
                layers.Composite(params->scaledLayerRect, image);
            }};
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::VignetteStep() -> WorkingStep {
    return {false, ColorFilmProgressShares::kVignette,
            [](RenderParameters<T>* params, StepRange const& range, Image<float>& image) {
                Vignette<T>(params, range(ColorFilmProgressShares::kVignette), image);
            }};
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::FilmStripStep() -> WorkingStep {
    return {false, ColorFilmProgressShares::kFilmStrip,
            [this](RenderParameters<T>* params, StepRange const& range, Image<float>& image) {
                ProgressRange filmStrip = range(ColorFilmProgressShares::kFilmStrip);
                FilmStrip(params, filmStrip, image);
            }};
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::ToneStep(FilterParameters const* tone) -> WorkingStep {
    return {false, ColorFilmProgressShares::kTone,
            [this, tone](RenderParameters<T>* params, StepRange const& range, Image<float>& image) {
                RenderParameters<T> toneParams = *params;
                if (tone) toneParams.parameters = tone;
                ProgressRange toneRange = range(ColorFilmProgressShares::kTone);
                GammaAndCurve(&toneParams, toneRange, image);
            }};
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::ColorFilterStep() -> WorkingStep {
    return {false, ColorFilmProgressShares::kColorFilter,
            [this](RenderParameters<T>* params, StepRange const& range, Image<float>& image) {
                ProgressRange colorFilter = range(ColorFilmProgressShares::kColorFilter);
                ColorFilter(params, colorFilter, image);
            }};
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::BlurAndSharpenStep() -> WorkingStep {
    return {true, std::nullopt,
            [](RenderParameters<T>* params, StepRange const& range, Image<float>& image) {
                ProgressRange blur = range(ColorFilmProgressShares::kBlur);
                ProgressRange sharpen = range(ColorFilmProgressShares::kSharpen);
                BlurAndSharpen<T>(params, blur, sharpen, image, true);
            }};
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::ClampStep() -> WorkingStep {
    return {false, std::nullopt, [](RenderParameters<T>*, StepRange const&, Image<float>& image) {
                FilmWorkingImage::ClampColors(image);
            }};
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::ResizeStep() -> WorkingStep {
    return {true, std::nullopt,
            [this](RenderParameters<T>* params, StepRange const&, Image<float>& image) {
                ImageResize(params, image, this->tileImage->Bounds());
            },
            true};
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::GrainStep() -> WorkingStep {
    return {false, ColorFilmProgressShares::kGrain,
            [this](RenderParameters<T>* params, StepRange const& range, Image<float>& image) {
                ProgressRange grain = range(ColorFilmProgressShares::kGrain);
                Grain(params, grain, image);
            }};
}

template <class T>
void ColorFilmMainRenderStageTask<T>::Process() {
    SharedParameters<T> const& layers = Layers();
    ProcessBlock(
        true, {LayersStep(layers.multipleExposureLayers), LayersStep(layers.lightLeakLayers),
               VignetteStep(), FilmStripStep(), ToneStep(), ColorFilterStep(), BlurAndSharpenStep(),
               ClampStep(), ResizeStep(), GrainStep(), LayersStep(layers.textureAndFrameLayers)});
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
