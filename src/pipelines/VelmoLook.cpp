/*
 * Turns the parameters of one render into the ordered steps of a Velmo look. VelmoLook reads the
 * three gates, asks VelmoDrawsLayerList which picture-layer lists count, and lets ColorFilmSteps
 * make the look and then its steps. Steps stand in the look in the order they are pushed, so
 * moving a push changes the look.
 */
#include "effects/FilmRenderValues.h"
#include "framework/ParameterKey.h"
#include "pipelines/ColorFilmLook.h"

namespace {

// The parameters the tone step is prepared from: the stored curves only
// under the Film gate, push processing only under the Lens gate. The
// render's own set stays as it is.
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

// LLly hangs on the Lens gate, TFly on the Frame gate and MEly on none; an unknown key gives
// false. VelmoLook asks here both for the keys it hands to Look and for the steps it adds, so the
// two agree.
bool VelmoDrawsLayerList(FilterParameters const& parameters, int listKey) {
    switch (listKey) {
        case "LLly"_key:
            return parameters.GetParameter<bool>("CBln"_key);
        case "TFly"_key:
            return parameters.GetParameter<bool>("CBfr"_key);
        default:
            return listKey == "MEly"_key;
    }
}

template <class T>
FilmLook<T> VelmoLook(RenderRecord<T> const& record, SharedParameters<T>& lists) {
    FilterParameters const& parameters = *record.parameters;
    bool const film = parameters.GetParameter<bool>("CBfi"_key);
    bool const lens = parameters.GetParameter<bool>("CBln"_key);
    bool const frame = parameters.GetParameter<bool>("CBfr"_key);
    ColorFilmSteps const make(parameters, OperationFrame::Of(record));
    std::vector<int> drawn;
    // With the three gates off, MEly alone goes in.
    for (int key : {"MEly"_key, "LLly"_key, "TFly"_key}) {
        if (VelmoDrawsLayerList(parameters, key)) drawn.push_back(key);
    }
    FilmLook<T> look = make.Look(record, lists, drawn);
    // A reference into the look, so the pushes below fill what is returned.
    std::vector<FilmStep>& steps = look.steps;
    steps.push_back(make.Layers(lists.multipleExposureLayers, "MEly"_key));
    if (VelmoDrawsLayerList(parameters, "LLly"_key)) {
        steps.push_back(make.Layers(lists.lightLeakLayers, "LLly"_key));
    }
    if (frame) steps.push_back(make.Vignette());
    if (film) steps.push_back(make.FilmStrip());
    // The tone step serves both groups, curves for Film and push processing for Lens, so either
    // gate calls for it. With Film alone the steps pushed are the MEly layers, film strip, tone,
    // color filter and clamp.
    if (film || lens) {
        steps.push_back(make.Tone(ToneParameters(parameters, film, lens)));
        if (film) steps.push_back(make.ColorFilter());
        if (lens) {
            steps.push_back(make.GlowAndBlur());
            steps.push_back(make.Sharpen());
        }
    }
    steps.push_back(make.Clamp());
    // Pushed ahead of the resize, which therefore works on a picture that has its grain already.
    if (lens) steps.push_back(make.Grain());
    if (frame) {
        steps.push_back(make.Resize());
        if (VelmoDrawsLayerList(parameters, "TFly"_key)) {
            steps.push_back(make.Layers(lists.textureAndFrameLayers, "TFly"_key));
        }
        make.AddDust(look);
    }
    return look;
}

// The template's body is in this file alone, so another pixel type needs its own instantiation
// here to link.
template FilmLook<unsigned char> VelmoLook(RenderRecord<unsigned char> const&,
                                           SharedParameters<unsigned char>&);
template FilmLook<unsigned short> VelmoLook(RenderRecord<unsigned short> const&,
                                            SharedParameters<unsigned short>&);
template FilmLook<float> VelmoLook(RenderRecord<float> const&, SharedParameters<float>&);
