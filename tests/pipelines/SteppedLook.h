#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "effects/FilmRenderValues.h"
#include "effects/layers/MultipleLayers.h"
#include "framework/ParameterKey.h"
#include "imaging/ImageTestSupport.h"
#include "pipelines/BlockPlan.h"
#include "pipelines/ColorFilmLook.h"
#include "pipelines/LookDriver.h"

// A Color Film look whose steps a test picks, and the look that changes nothing.
namespace pipelines_test {

// An operation applied as another declares itself, save that with
// `everyStep` it acts and clamps nothing, and with `wholeImage` it never
// works channel by channel nor writes its rows apart.
class Redeclared : public FilmOperation {
public:
    Redeclared(std::shared_ptr<FilmOperation const> operation, bool everyStep, bool wholeImage)
        : operation(std::move(operation)), everyStep(everyStep), wholeImage(wholeImage) {
        DeclareProgress(this->operation->Progress());
    }

    void Apply(Image<float>& image, OperationRun const& run) const override {
        operation->Apply(image, run);
    }
    void ApplyChannel(Image<float>& plane, OperationRun const& run) const override {
        operation->ApplyChannel(plane, run);
    }
    bool Acts(PixelOrganization const& layout) const override {
        return everyStep || operation->Acts(layout);
    }
    bool ReadsNeighbours() const override { return operation->ReadsNeighbours(); }
    IntRect Reads(IntRect const& region) const override { return operation->Reads(region); }
    int Reach() const override { return operation->Reach(); }
    Memory WorkingMemory(PixelOrganization const& layout) const override {
        return operation->WorkingMemory(layout);
    }
    Clamps Clamping() const override {
        return everyStep ? Clamps::kNothing : operation->Clamping();
    }
    bool WorksByChannel() const override { return !wholeImage && operation->WorksByChannel(); }
    bool Resizes() const override { return operation->Resizes(); }
    bool WritesApart() const override { return !wholeImage && operation->WritesApart(); }
    void ApplyInto(Image<float> const& image, Image<float>& rows,
                   OperationRun const& run) const override {
        operation->ApplyInto(image, rows, run);
    }
    bool WorksStored(PixelOrganization const& layout) const override {
        return operation->WorksStored(layout);
    }
    int StoredScratchPlanes(PixelOrganization const& layout) const override {
        return operation->StoredScratchPlanes(layout);
    }
    std::size_t StoredBytes(IntRect const& image, PixelOrganization const& layout,
                            StoreBands const& bands, int threads) const override {
        return operation->StoredBytes(image, layout, bands, threads);
    }
    void ApplyStored(PlaneStore& store, PixelOrganization const& layout, int scratch,
                     StoreBands const& bands, OperationRun const& run) const override {
        operation->ApplyStored(store, layout, scratch, bands, run);
    }

private:
    std::shared_ptr<FilmOperation const> operation;
    bool everyStep;
    bool wholeImage;
};

// The steps of a Velmo look with every gate open, by name, for the record's
// render; `layers` draws in place of the render's.
template <class T>
std::vector<std::pair<std::string, FilmStep>> VelmoSteps(RenderRecord<T> const& record,
                                                         MultipleLayers const& layers) {
    ColorFilmSteps const make(*record.parameters, OperationFrame::Of(record));
    return {{"layers", make.Layers(layers, "TFly"_key)},
            {"vignette", make.Vignette()},
            {"film strip", make.FilmStrip()},
            {"tone", make.Tone(*record.parameters)},
            {"colour filter", make.ColorFilter()},
            {"blur", make.GlowAndBlur()},
            {"sharpen", make.Sharpen()},
            {"clamp", make.Clamp()},
            {"grain", make.Grain()},
            {"resize", make.Resize()}};
}

// The render's Color Film look with those steps as made, or with every step
// run; wholeImage holds every channel of the working image at once.
template <class T>
FilmLook<T> SteppedLook(RenderRecord<T> const& record, MultipleLayers const& layers,
                        bool everyStep = false, bool wholeImage = false) {
    SharedParameters<T> lists;
    FilmLook<T> look = ColorFilmLook(record, lists);
    look.layerLists.clear();
    look.steps.clear();
    for (auto& [name, step] : VelmoSteps(record, layers)) {
        if (everyStep || wholeImage) {
            step.operation = std::make_shared<Redeclared>(step.operation, everyStep, wholeImage);
        }
        look.steps.push_back(step);
    }
    return look;
}

// The names of those steps that act on working images of this layout.
template <class T>
std::set<std::string> ActingStepNames(RenderRecord<T> const& record, MultipleLayers const& layers,
                                      PixelOrganization const& layout) {
    auto const named = VelmoSteps(record, layers);
    std::set<std::string> acting;
    for (std::size_t i : ActingSteps(SteppedLook(record, layers), layout)) {
        acting.insert(named[i].first);
    }
    return acting;
}

// The block of params.output rendered through the look on `threads`.
template <class T>
void RenderBlock(RenderParameters<T> const& params, FilmLook<T> const& look, IntRect const& block,
                 int threads = 3, std::size_t most = 0, ProgressUpdateSink* sink = nullptr) {
    RenderParameters<T> record = params;
    record.threads = threads;
    Image<T> pixels(*params.output, block);
    imaging_test::RecordingSink none;
    DriveLook(look, record, pixels, sink ? *sink : none, most);
}

// The record of a render of the whole of `layer`, at its full size.
template <class T>
RenderParameters<T> LayerRecord(FilterParameters const& parameters, AbortTester const& abort,
                                IntRect const& layer, int seed) {
    RenderParameters<T> params;
    params.parameters = &parameters;
    params.abortTester = &abort;
    params.layerRect = params.selectionRect = params.documentRect = layer;
    params.scaledLayerRect = params.scaledSelectionRect = layer;
    params.seed = seed;
    return params;
}

// The same, its input a pattern over the layer and its output an image of
// that layout.
inline RenderParameters<unsigned char> PatternRecord(FilterParameters const& parameters,
                                                     AbortTester const& abort,
                                                     IntRect const& layer) {
    RenderParameters<unsigned char> params =
        LayerRecord<unsigned char>(parameters, abort, layer, 3);
    params.input = std::make_shared<Image<unsigned char>>(
        imaging_test::PatternImage<unsigned char>(imaging_test::Rgb(), layer));
    params.output = std::make_shared<Image<unsigned char>>(imaging_test::Rgb(), layer);
    return params;
}

// The samples of `block` rendered from params' input on three threads into a
// new output image of that layout (see SteppedLook).
template <class T>
std::vector<T> RenderedBlock(RenderParameters<T>& params, MultipleLayers const& layers,
                             PixelOrganization const& layout, IntRect const& block, bool everyStep,
                             bool wholeImage = false) {
    params.output = std::make_shared<Image<T>>(layout, block);
    RenderBlock(params, SteppedLook(params, layers, everyStep, wholeImage), block);
    return imaging_test::Samples(*params.output);
}

// The neutral values of a look's effects; what is not set reads as 0.
inline FilterParameters NeutralLook() {
    FilterParameters p;
    for (int c = 0; c < 4; ++c) {
        p.SetParameter(FilmRenderValues::kToneCurveKeys[c],
                       FilmRenderValues::IdentityToneCurveText(c));
    }
    p.SetParameter("Intn"_key, 100);
    p.SetParameter("IMrs"_key, 1.0);
    p.SetParameter("CGsh"_key, 25);
    p.SetParameter("CGmi"_key, 35);
    p.SetParameter("CGhi"_key, 10);
    p.SetParameter("CGgo"_key, 50);
    p.SetParameter("CGgc"_key, 20);
    p.SetParameter("CGsa"_key, 1.5);
    p.SetParameter("CFbr"_key, 5);
    p.SetParameter("CFsr"_key, 25);
    p.SetParameter("CFd1"_key, QStringLiteral("RGB: 255 0 0"));
    p.SetParameter("CFd2"_key, QStringLiteral("RGB: 0 255 0"));
    p.SetParameter("CFd3"_key, QStringLiteral("RGB: 0 0 255"));
    p.SetParameter("CFfc"_key, QStringLiteral("RGB: 255 230 160"));
    p.SetParameter("CFwc"_key, QStringLiteral("RGB: 255 228 191"));
    p.SetParameter("CFco"_key, QStringLiteral("RGB: 191 243 255"));
    return p;
}

// Halation and the film blur reaching across most of the photo, sharpening,
// grain and a resize.
inline FilterParameters FarLook(double resize) {
    FilterParameters parameters = NeutralLook();
    parameters.SetParameter("EXva"_key, 40.0);
    parameters.SetParameter("IRho"_key, 60);
    parameters.SetParameter("IRhg"_key, 100.0);
    parameters.SetParameter("CFbo"_key, 40);
    parameters.SetParameter("CFbr"_key, 30.0);
    parameters.SetParameter("CFsa"_key, 60.0);
    parameters.SetParameter("CGst"_key, 60.0);
    parameters.SetParameter("IMrs"_key, resize);
    return parameters;
}

}  // namespace pipelines_test
