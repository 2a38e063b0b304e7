/*
 * Builds the list of steps one Velmo block is rendered with. MakeLook overrides the Color Film
 * task's own, reads the Film, Lens and Frame gates, and takes the layer lists from the task's
 * shared state, which the setup stage must have filled before. Tone gets an adjusted copy of the
 * parameters; the other steps that take parameters get the render's own.
 */
#include "pipelines/VelmoMainRenderStageTask.h"

#include "effects/FilmRenderValues.h"
#include "framework/ParameterKey.h"
#include "pipelines/SharedParameters.h"

namespace {

// The parameters the tone step is prepared from: the stored curves only
// under the Film gate, push processing only under the Lens gate. The
// render's own set stays as it is.
FilterParameters ToneParameters(FilterParameters const& parameters, bool film, bool lens) {
    FilterParameters tone = parameters;
    // Without Film the four stored curves are replaced by identity texts, so a Lens-only look
    // still runs the tone step for its push processing, with no curve acting.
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

// Steps are pushed in rendering order. With the three gates off, the look is the multiple-exposure
// layers and the clamp.
template <class T>
ColorFilmLook VelmoMainRenderStageTask<T>::MakeLook() {
    FilterParameters const& parameters = *this->parameters->parameters;
    bool const film = parameters.GetParameter<bool>("CBfi"_key);
    bool const lens = parameters.GetParameter<bool>("CBln"_key);
    bool const frame = parameters.GetParameter<bool>("CBfr"_key);
    // Frame and State belong to a base class that depends on T, so without `this->` the compiler
    // would not look for them there.
    OperationFrame const render = this->Frame();
    SharedParameters<T> const& layers = this->State();
    ColorFilmLook look;
    std::vector<ColorFilmLook::Step>& steps = look.steps;
    steps.push_back(ColorFilmLook::Layers(layers.multipleExposureLayers, render));
    if (lens) steps.push_back(ColorFilmLook::Layers(layers.lightLeakLayers, render));
    if (frame) steps.push_back(ColorFilmLook::Vignette(parameters, render));
    if (film) steps.push_back(ColorFilmLook::FilmStrip(parameters, render));
    // Either gate needs the tone step, so ToneParameters is not called with both off.
    if (film || lens) {
        steps.push_back(ColorFilmLook::Tone(ToneParameters(parameters, film, lens)));
        if (film) steps.push_back(ColorFilmLook::ColorFilter(parameters));
        if (lens) steps.push_back(ColorFilmLook::BlurAndSharpen(parameters, render));
    }
    // Pushed whatever the gates say, and before the grain, so this step does not limit what the
    // grain adds.
    steps.push_back(ColorFilmLook::Clamp(render));
    if (lens) steps.push_back(ColorFilmLook::Grain(parameters, render));
    if (frame) {
        steps.push_back(ColorFilmLook::Resize(parameters, render));
        steps.push_back(ColorFilmLook::Layers(layers.textureAndFrameLayers, render));
        // Dust is kept beside the steps, not among them, and stays unset when the Frame gate is
        // off.
        look.dust.emplace(parameters, render);
    }
    return look;
}

template class VelmoMainRenderStageTask<unsigned char>;
template class VelmoMainRenderStageTask<unsigned short>;
template class VelmoMainRenderStageTask<float>;
