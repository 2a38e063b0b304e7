#include "pipelines/VelmoMainRenderStageTask.h"

#include "effects/FilmRenderValues.h"
#include "framework/ParameterKey.h"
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
    FilterParameters const& parameters = *this->parameters->parameters;
    bool const film = parameters.GetParameter<bool>("CBfi"_key);
    bool const lens = parameters.GetParameter<bool>("CBln"_key);
    bool const frame = parameters.GetParameter<bool>("CBfr"_key);
    FilterParameters const tone = ToneParameters(parameters, film, lens);
    SharedParameters<T> const& layers = this->Layers();
    std::vector<typename ColorFilmMainRenderStageTask<T>::WorkingStep> steps{
        this->LayersStep(layers.multipleExposureLayers)};
    if (lens) steps.push_back(this->LayersStep(layers.lightLeakLayers));
    if (frame) steps.push_back(this->VignetteStep());
    if (film) steps.push_back(this->FilmStripStep());
    if (film || lens) {
        steps.push_back(this->ToneStep(&tone));
        if (film) steps.push_back(this->ColorFilterStep());
        if (lens) steps.push_back(this->BlurAndSharpenStep());
    }
    steps.push_back(this->ClampStep());
    if (lens) steps.push_back(this->GrainStep());
    if (frame) {
        steps.push_back(this->ResizeStep());
        steps.push_back(this->LayersStep(layers.textureAndFrameLayers));
    }
    this->ProcessBlock(frame, steps);
}

template class VelmoMainRenderStageTask<unsigned char>;
template class VelmoMainRenderStageTask<unsigned short>;
template class VelmoMainRenderStageTask<float>;
