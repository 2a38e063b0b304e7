#include "pipelines/VelmoMainRenderStageTask.h"

#include "effects/BlurAndSharpen.h"
#include "effects/DustAndScratches.h"
#include "effects/FilmRenderValues.h"
#include "effects/Vignette.h"
#include "framework/ParameterKey.h"
#include "imaging/ImageMasking.h"
#include "pipelines/ColorFilmInputMargin.h"
#include "pipelines/ColorFilmProgressShares.h"
#include "pipelines/FilmWorkingImage.h"
#include "pipelines/SharedParameters.h"

namespace {

// Stands in for a task that was given no progress sink.
class NoProgress : public ProgressUpdateSink {
public:
    void Update(double) override {}
};

// The parameters the tone step sees: the stored curves only under the Film
// gate, push processing only under the Lens gate. The block's own set is
// shared by every task and stays as it is.
FilterParameters ToneParameters(FilterParameters const& parameters, bool film, bool lens) {
    FilterParameters tone = parameters;
    if (!film) {
        for (int channel = 0; channel < 4; ++channel) {
            tone.SetParameter(FilmRenderValues::kToneCurveKeys[channel],
                              FilmRenderValues::IdentityToneCurveText(channel));
        }
    }
    if (!lens) tone.SetParameter("BWpu"_key, 0.0);
    return tone;
}

}  // namespace

template <class T>
void VelmoMainRenderStageTask<T>::Process() {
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
    auto range = [&](ColorFilmProgressShares::Share share) {
        return ProgressRange(sink, shares.From(share), shares.To(share));
    };
    int const margin = ColorFilmInputMargin::Margin(parameters, params->documentRect,
                                                    params->scaledLayerRect, params->downscale);
    IntRect const workingRect = FilmWorkingImage::WorkingRect(tile.Bounds(), margin, *params);
    bool const film = parameters.GetParameter<bool>("CBfi"_key);
    bool const lens = parameters.GetParameter<bool>("CBln"_key);
    bool const frame = parameters.GetParameter<bool>("CBfr"_key);
    if (!workingRect.IsEmpty()) {
        Image<float> working(tile.organization, workingRect);
        FilmWorkingImage::Fill(input, working);
        SharedParameters<T> const& layers = this->Layers();
        layers.multipleExposureLayers.Composite(params->scaledLayerRect, working);
        if (lens) layers.lightLeakLayers.Composite(params->scaledLayerRect, working);
        if (frame) Vignette<T>(params, range(ColorFilmProgressShares::kVignette), working);
        if (film) {
            ProgressRange filmStrip = range(ColorFilmProgressShares::kFilmStrip);
            this->FilmStrip(params, filmStrip, working);
        }
        if (film || lens) {
            FilterParameters const tone = ToneParameters(parameters, film, lens);
            RenderParameters<T> toneParams = *params;
            toneParams.parameters = &tone;
            ProgressRange toneRange = range(ColorFilmProgressShares::kTone);
            this->GammaAndCurve(&toneParams, toneRange, working);
            if (film) {
                ProgressRange colorFilter = range(ColorFilmProgressShares::kColorFilter);
                this->ColorFilter(params, colorFilter, working);
            }
            if (lens) {
                ProgressRange blur = range(ColorFilmProgressShares::kBlur);
                ProgressRange sharpen = range(ColorFilmProgressShares::kSharpen);
                BlurAndSharpen<T>(params, blur, sharpen, working, true);
            }
        }
        FilmWorkingImage::ClampColors(working);
        if (lens) {
            ProgressRange grain = range(ColorFilmProgressShares::kGrain);
            this->Grain(params, grain, working);
        }
        if (frame) {
            this->ImageResize(params, working);
            layers.textureAndFrameLayers.Composite(params->scaledLayerRect, working);
        }
        FilmWorkingImage::BlendIntoTile(working, tile, FilmWorkingImage::OutputIntensity(*params));
    }
    if (frame) {
        DustAndScratches<T>(params, range(ColorFilmProgressShares::kDustAndScratches), tile);
    }
    if (params->mask) ZkImageUtils::Mask<T>(tile.Bounds(), input, *params->mask, tile);
}

template class VelmoMainRenderStageTask<unsigned char>;
template class VelmoMainRenderStageTask<unsigned short>;
template class VelmoMainRenderStageTask<float>;
