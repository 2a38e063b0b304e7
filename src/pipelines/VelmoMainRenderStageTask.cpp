#include "pipelines/VelmoMainRenderStageTask.h"

#include "effects/BlurAndSharpen.h"
#include "effects/FilmRenderValues.h"
#include "effects/Vignette.h"
#include "framework/ParameterKey.h"
#include "pipelines/ColorFilmProgressShares.h"
#include "pipelines/FilmWorkingImage.h"
#include "pipelines/SharedParameters.h"

namespace {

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
    RenderParameters<T>* const params = this->parameters;
    FilterParameters const& parameters = *params->parameters;
    bool const film = parameters.GetParameter<bool>("CBfi"_key);
    bool const lens = parameters.GetParameter<bool>("CBln"_key);
    bool const frame = parameters.GetParameter<bool>("CBfr"_key);
    using StepRange = typename ColorFilmMainRenderStageTask<T>::StepRange;
    this->ProcessSquare(frame, [&](Image<float>& working, StepRange const& range) {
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
    });
}

template class VelmoMainRenderStageTask<unsigned char>;
template class VelmoMainRenderStageTask<unsigned short>;
template class VelmoMainRenderStageTask<float>;
