/*
 * Builds the description of a Color Film render: a FilmLook with its working image, margin, layer
 * lists, ordered steps and dust. ColorFilmSteps::Look makes the frame without steps, the small
 * makers each wrap one prepared operation in a FilmStep, and ColorFilmLook puts them in order and
 * adds the dust last. The makers read the same parameters and operation frame, so one
 * ColorFilmSteps serves one render. ColorFilmSteps keeps a reference to the parameters, which must
 * outlive it.
 */
#include "pipelines/ColorFilmLook.h"

#include <memory>

#include "effects/BlurAndSharpen.h"
#include "effects/ClampOperations.h"
#include "effects/ColorFilterOperation.h"
#include "effects/ColorGrain.h"
#include "effects/FilmStripOperation.h"
#include "effects/ResizeOperation.h"
#include "effects/ToneOperation.h"
#include "effects/Vignette.h"
#include "effects/layers/LayersOperation.h"
#include "framework/ParameterKey.h"

namespace {

// What a colour look's working image holds around what its steps read.
constexpr int kColourMargin = 14;

// Whether a layer-list text names a picture for a visible layer.
bool NamesPictures(QString const& text) {
    // Parses the text into a list of its own, so the answer does not depend on whether the
    // render's shared list has been filled yet. One visible layer with a file name is enough;
    // hidden layers and those without a file do not count.
    MultipleLayers list;
    list.SetValueWithText(text);
    for (int i = 0; i < list.Count(); ++i) {
        SingleLayer const& layer = *list.GetLayer(i);
        if (layer.IsVisible() && !layer.GetFilename().isEmpty()) return true;
    }
    return false;
}

}  // namespace

FilmStep ColorFilmSteps::Layers(MultipleLayers const& layers, int key) const {
    return {std::make_shared<LayersOperation>(
        layers, frame.scaledLayerRect, NamesPictures(parameters.GetParameter<QString>(key)))};
}

FilmStep ColorFilmSteps::Vignette() const {
    return {std::make_shared<VignetteOperation>(parameters, frame)};
}

FilmStep ColorFilmSteps::FilmStrip() const {
    return {std::make_shared<FilmStripOperation>(parameters)};
}

FilmStep ColorFilmSteps::Tone(FilterParameters const& tone) const {
    return {std::make_shared<ToneOperation>(tone)};
}

FilmStep ColorFilmSteps::ColorFilter() const {
    return {std::make_shared<ColorFilterOperation>(parameters)};
}

FilmStep ColorFilmSteps::GlowAndBlur() const {
    return {std::make_shared<GlowAndBlurOperation>(parameters, frame, true)};
}

FilmStep ColorFilmSteps::Sharpen() const {
    return {std::make_shared<SharpenOperation>(parameters, frame, true)};
}

FilmStep ColorFilmSteps::Clamp() const {
    return {std::make_shared<ColourClampOperation>()};
}

FilmStep ColorFilmSteps::Resize() const {
    return {std::make_shared<ResizeOperation>(parameters, frame.scaledLayerRect)};
}

FilmStep ColorFilmSteps::Grain() const {
    return {std::make_shared<ColorGrainOperation>(parameters, frame)};
}

template <class T>
FilmLook<T> ColorFilmSteps::Look(RenderRecord<T> const& record, SharedParameters<T>& lists,
                                 std::vector<int> const& drawnLists) const {
    FilmLook<T> look;
    // The intensity is settled here once for the whole look, from the record rather than from any
    // step.
    look.working = std::make_shared<ColourWorking<T>>(OutputIntensity(record));
    look.margin = kColourMargin;
    look.layer = record.scaledLayerRect;
    for (int key : drawnLists) {
        // Any key but TFly and MEly selects the light-leak list, so `drawnLists` may hold only the
        // three layer-list keys.
        MultipleLayers* const list = key == "TFly"_key   ? &lists.textureAndFrameLayers
                                     : key == "MEly"_key ? &lists.multipleExposureLayers
                                                         : &lists.lightLeakLayers;
        // The look is given a pointer into `lists` together with the text to fill it from, so
        // `lists` has to stay alive as long as the look uses it.
        look.layerLists.emplace_back(list, parameters.GetParameter<QString>(key));
    }
    // Its files are made only for the pictures that go there.
    look.layerStore = std::make_shared<LayerPictureStore>();
    // Steps and dust are still unset here; the caller fills them in.
    return look;
}

template <class T>
void ColorFilmSteps::AddDust(FilmLook<T>& look) const {
    look.dust.emplace(parameters, frame);
}

template <class T>
FilmLook<T> ColorFilmLook(RenderRecord<T> const& record, SharedParameters<T>& lists) {
    FilterParameters const& parameters = *record.parameters;
    ColorFilmSteps const make(parameters, OperationFrame::Of(record));
    // These keys must cover each list that a Layers step below draws, as the look learns of its
    // pictures from here.
    FilmLook<T> look = make.Look(record, lists, {"MEly"_key, "LLly"_key, "TFly"_key});
    // The order decides the picture. Exposure and light-leak layers go in first, so tone, colour
    // filter and focus act on them too. Grain follows the resize and is therefore not scaled with
    // the picture, and the texture and frame layers come last, untouched by the steps before them.
    look.steps = {make.Layers(lists.multipleExposureLayers, "MEly"_key),
                  make.Layers(lists.lightLeakLayers, "LLly"_key),
                  make.Vignette(),
                  make.FilmStrip(),
                  make.Tone(parameters),
                  make.ColorFilter(),
                  make.GlowAndBlur(),
                  make.Sharpen(),
                  make.Clamp(),
                  make.Resize(),
                  make.Grain(),
                  make.Layers(lists.textureAndFrameLayers, "TFly"_key)};
    make.AddDust(look);
    return look;
}

template <class T>
float OutputIntensity(RenderRecord<T> const& record) {
    // A new layer gets the look at full strength, whatever Intn says.
    if (record.applyingInNewLayer) return 1.0f;
    // Intn is a percentage: 50 gives about 0.5. The factor is 0.01 as a float holds it, and 100
    // still rounds to exactly 1 in the cast.
    return static_cast<float>(record.parameters->template GetParameter<double>("Intn"_key) *
                              0.009999999776482582);
}

#define VELMO_COLOR_FILM_LOOK(T)                                                            \
    template FilmLook<T> ColorFilmSteps::Look(RenderRecord<T> const&, SharedParameters<T>&, \
                                              std::vector<int> const&) const;               \
    template void ColorFilmSteps::AddDust(FilmLook<T>&) const;                              \
    template FilmLook<T> ColorFilmLook(RenderRecord<T> const&, SharedParameters<T>&);       \
    template float OutputIntensity(RenderRecord<T> const&);
VELMO_COLOR_FILM_LOOK(unsigned char)
VELMO_COLOR_FILM_LOOK(unsigned short)
VELMO_COLOR_FILM_LOOK(float)
#undef VELMO_COLOR_FILM_LOOK
