#include "pipelines/ColorFilmMainRenderStageTask.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "effects/ColorFilterOperation.h"
#include "effects/ColorGrain.h"
#include "effects/FilmStripOperation.h"
#include "effects/ResizeOperation.h"
#include "effects/ToneOperation.h"
#include "framework/ParameterKey.h"
#include "framework/RenderStage.h"
#include "imaging/ImageCopying.h"
#include "imaging/ImageMasking.h"
#include "imaging/ParallelFor.h"
#include "imaging/RowWalkProgress.h"
#include "pipelines/ColorFilmInputMargin.h"
#include "pipelines/ColorFilmProgressShares.h"
#include "pipelines/FilmWorkingImage.h"
#include "pipelines/SharedParameters.h"

namespace {

// Stands in for a task that was given no progress sink, and for the bands
// of a step, whose progress the task reports when the step ends.
class NoProgress : public ProgressUpdateSink {
public:
    void Update(double) override {}
};

// One call of an operation with one progress range for all its parts.
OperationRun OneCall(AbortTester const& abort, ProgressUpdateSink& sink, int threads = 1,
                     IntRect const& block = IntRect()) {
    return {abort, [&sink](int) { return ProgressRange(&sink, 0.0, 1.0); }, threads, block};
}

// The rows a band of a channel-by-channel block works out at a time: few
// enough that every channel of them stays small.
constexpr int kGroupRows = 16;

}  // namespace

template <class T>
SharedParameters<T>& ColorFilmMainRenderStageTask<T>::State() const {
    return static_cast<SharedParameters<T>&>(*this->parameters->context->state);
}

template <class T>
OperationFrame ColorFilmMainRenderStageTask<T>::Frame() const {
    return OperationFrame::Of(*this->parameters, this->tileImage->organization);
}

template <class T>
ColorFilmLook const& ColorFilmMainRenderStageTask<T>::Look() {
    return State().look.Get([this] { return MakeLook(); });
}

template <class T>
ColorFilmLook ColorFilmMainRenderStageTask<T>::MakeLook() {
    SharedParameters<T> const& layers = State();
    return ColorFilmLook::ColorFilm(*this->parameters->parameters, Frame(),
                                    layers.multipleExposureLayers, layers.lightLeakLayers,
                                    layers.textureAndFrameLayers);
}

template <class T>
std::vector<std::size_t> ColorFilmMainRenderStageTask<T>::ActingSteps(
    std::vector<Step> const& steps) {
    using Clamps = FilmOperation::Clamps;
    // Whether the colours are known to lie within 0..1 where a step gets
    // them: 8-bit samples fill the working image there, and any step that
    // changes pixels may take them out.
    bool coloursInRange = std::is_same_v<T, unsigned char>;
    bool allInRange = coloursInRange;
    std::vector<std::size_t> acting;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        FilmOperation const& step = *steps[i].operation;
        Clamps const clamps = step.Clamping();
        bool const inRange = clamps == Clamps::kColours ? coloursInRange : allInRange;
        if (!step.Acts() || (clamps != Clamps::kNothing && inRange)) continue;
        acting.push_back(i);
        // The resize's clamp keeps the margin as it is: only the colour clamp
        // of the whole working image leaves it known.
        if (clamps == Clamps::kColours) {
            coloursInRange = true;
        } else if (clamps == Clamps::kNothing) {
            coloursInRange = allInRange = false;
        }
    }
    return acting;
}

template <class T>
void ColorFilmMainRenderStageTask<T>::ProcessBlock(ColorFilmLook const& look) {
    if (!this->tileImage) return;
    std::vector<Step> const& steps = look.steps;
    RenderParameters<T> params = *this->parameters;
    params.threads = threads;
    AbortTester const& abort = *params.abortTester;
    abort.TestThrow();
    Image<T>& tile = *this->tileImage;
    Image<T> const& input = *params.input;
    IntRect const& block = tile.Bounds();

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
    auto const resize = std::find_if(steps.begin(), steps.end(),
                                     [](Step const& s) { return s.operation->Resizes(); });
    IntRect const reads = resize == steps.end() ? block : resize->operation->Source(block);
    workingRect.Intersect(reads.IsEmpty()
                              ? block
                              : reads
                                    .Expanded(ColorFilmInputMargin::EffectsMargin(
                                        parameters, params.documentRect, params.downscale))
                                    .Union(block));
    // The steps' shares are reported when the block has working pixels.
    bool const reporting = !workingRect.IsEmpty();
    std::size_t reported = 0;
    auto const reportUpTo = [&](std::size_t end) {
        for (; reporting && reported < end; ++reported) {
            if (steps[reported].share) range(*steps[reported].share).Update(1.0);
        }
    };

    std::vector<std::size_t> const acting = ActingSteps(steps);
    auto const readsNeighbours = [&](std::size_t a) {
        return steps[acting[a]].operation->ReadsNeighbours();
    };
    // One application of a step, its parts reporting into `ranges`.
    auto const apply = [&](std::size_t a, StepRange const& ranges, Image<float>& image) {
        Step const& step = steps[acting[a]];
        step.operation->Apply(
            image, {abort, [&](int part) { return ranges(step.parts[part]); }, threads, block});
    };
    // Past the last step that reads neighbours, only the block's pixels serve.
    std::size_t blockOnly = acting.size();
    while (blockOnly > 0 && !readsNeighbours(blockOnly - 1)) --blockOnly;
    float const k = FilmWorkingImage::OutputIntensity(params);
    if (blockOnly == 0) {
        workingRect.Intersect(block);
        // Unchanged 8-bit samples come back from the working image as they were.
        if (acting.empty() && std::is_same_v<T, unsigned char> && std::isfinite(k)) {
            workingRect = IntRect();
        }
    }
    auto const run = [&](std::size_t from, std::size_t to, Image<float>& part) {
        for (std::size_t a = from; a < to; ++a) apply(a, silent, part);
    };
    std::size_t firstNeighbour = 0;
    while (firstNeighbour < blockOnly && !readsNeighbours(firstNeighbour)) ++firstNeighbour;
    // The working pixels of rows from the input, through the steps before
    // the first that reads neighbours.
    auto const prepare = [&](Image<float>& rows) {
        FilmWorkingImage::Fill(input, rows);
        run(0, firstNeighbour, rows);
    };

    // The block's band from the input, its working pixels through the last
    // steps and blended back, then dust and scratches and the selection.
    auto const finish = [&](IntRect const& band, Image<float>* working) {
        abort.TestThrow();
        tile.buffer.CopyFrom(band, input.buffer);
        Image<T> part(tile, band);
        IntRect const area = band.Intersection(workingRect);
        if (!area.IsEmpty()) {
            if (working) {
                Image<float> rows(*working, area);
                run(blockOnly, acting.size(), rows);
                FilmWorkingImage::BlendIntoTile(rows, part, k);
            } else {
                Image<float> rows(tile.organization, area);
                prepare(rows);
                run(firstNeighbour, acting.size(), rows);
                FilmWorkingImage::BlendIntoTile(rows, part, k);
            }
        }
        if (look.dust) look.dust->Apply(part, OneCall(abort, none));
        if (params.mask) ZkImageUtils::Mask<T>(band, input, *params.mask, part);
    };
    auto const finishBlock = [&](Image<float>* working) {
        ForEachRowBand(block, threads, [&](IntRect const& band) { finish(band, working); });
    };

    // When every step that reads neighbours works channel by channel, the
    // working image is held one channel at a time.
    bool byChannel = blockOnly > 0;
    for (std::size_t a = firstNeighbour; a < blockOnly; ++a) {
        byChannel = byChannel && readsNeighbours(a) && steps[acting[a]].operation->WorksByChannel();
    }

    if (blockOnly == 0 || workingRect.IsEmpty()) {
        finishBlock(nullptr);
    } else if (!byChannel) {
        Image<float> working(tile.organization, workingRect);
        // Each run of steps that work pixel by pixel is one pass, the first
        // filling the working image.
        std::size_t from = 0;
        for (std::size_t a = 0; a < blockOnly; ++a) {
            if (!readsNeighbours(a)) continue;
            if (from == 0 || a > from) {
                ForEachRowBand(workingRect, threads, [&](IntRect const& band) {
                    abort.TestThrow();
                    Image<float> rows(working, band);
                    if (from == 0) {
                        prepare(rows);
                    } else {
                        run(from, a, rows);
                    }
                });
            }
            reportUpTo(acting[a]);
            apply(a, range, working);
            from = a + 1;
        }
        finishBlock(&working);
    } else {
        PixelOrganization const& layout = tile.organization;
        int const channels = layout.totalChannels;
        IntRect const blockArea = block.Intersection(workingRect);
        Image<float> blockPixels(layout, blockArea);
        Image<float> plane(PixelOrganization::SingleChannel(), workingRect);
        for (int c = 0; c < channels; ++c) {
            // The steps before work out every channel of a few rows at a
            // time, which is cheaper than holding them all.
            ForEachRowBand(workingRect, threads, [&](IntRect const& band) {
                abort.TestThrow();
                Image<float> buffer(layout, IntRect(band.left, band.top, band.right,
                                                    std::min(band.bottom, band.top + kGroupRows)));
                for (int top = band.top; top < band.bottom; top += kGroupRows) {
                    abort.TestThrow();
                    IntRect const group(band.left, top, band.right,
                                        std::min(band.bottom, top + kGroupRows));
                    Image<float> rows(layout, ZkImageBuffer(buffer.Data(), buffer.buffer.rowBytes,
                                                            group, sizeof(float), channels));
                    prepare(rows);
                    ZkImageUtils::CopyArbitraryChannel(rows, c, plane, 0);
                }
            });
            // The channel's part of each neighbouring step's share.
            StepRange const channelRange = [&](Share share) {
                double const from = shares.From(share);
                double const width = (shares.To(share) - from) / channels;
                return ProgressRange(sink, from + width * c, from + width * (c + 1));
            };
            for (std::size_t a = firstNeighbour; a < blockOnly; ++a) {
                reportUpTo(acting[a]);
                Step const& step = steps[acting[a]];
                step.operation->ApplyChannel(
                    plane,
                    {abort, [&](int part) { return channelRange(step.parts[part]); }, threads});
            }
            ForEachRowBand(blockArea, threads, [&](IntRect const& band) {
                abort.TestThrow();
                ZkImageUtils::CopyArbitraryChannel(Image<float>(plane, band), 0, blockPixels, c);
            });
        }
        finishBlock(&blockPixels);
    }
    reportUpTo(steps.size());
    if (look.dust) range(ColorFilmProgressShares::kDustAndScratches).Update(1.0);
}

template <class T>
void ColorFilmMainRenderStageTask<T>::Process() {
    // A task without a tile has no layout to prepare the look for.
    if (!this->tileImage) return;
    ProcessBlock(Look());
}

template <class T>
void ColorFilmMainRenderStageTask<T>::GammaAndCurve(RenderParameters<T>* params,
                                                    ProgressRange& range, Image<float>& image) {
    ToneOperation(*params->parameters).Apply(image, OneCall(*params->abortTester, range));
}

template <class T>
void ColorFilmMainRenderStageTask<T>::ImageResize(RenderParameters<T>* params, Image<float>& image,
                                                  IntRect const& needed) {
    NoProgress none;
    ResizeOperation(*params->parameters, params->scaledLayerRect)
        .Apply(image, OneCall(*params->abortTester, none, params->threads, needed));
}

template <class T>
IntRect ColorFilmMainRenderStageTask<T>::ResizeSource(RenderParameters<T> const& params,
                                                      IntRect const& needed) {
    return ResizeOperation(*params.parameters, params.scaledLayerRect).Source(needed);
}

template <class T>
bool ColorFilmMainRenderStageTask<T>::ResizeKeepsSize(RenderParameters<T> const& params) {
    return ResizeOperation::KeepsSize(params.parameters->template GetParameter<double>("IMrs"_key),
                                      params.scaledLayerRect);
}

template <class T>
void ColorFilmMainRenderStageTask<T>::FilmStrip(RenderParameters<T>* params, ProgressRange& range,
                                                Image<float>& image) {
    FilmStripOperation(*params->parameters, image.organization)
        .Apply(image, OneCall(*params->abortTester, range));
}

template <class T>
bool ColorFilmMainRenderStageTask<T>::FilmStripActs(FilterParameters const& parameters,
                                                    PixelOrganization const& layout) {
    return FilmStripOperation::ActsOn(parameters, layout);
}

template <class T>
void ColorFilmMainRenderStageTask<T>::ColorFilter(RenderParameters<T>* params, ProgressRange& range,
                                                  Image<float>& image) {
    ColorFilterOperation(*params->parameters).Apply(image, OneCall(*params->abortTester, range));
}

template <class T>
bool ColorFilmMainRenderStageTask<T>::ColorFilterActs(FilterParameters const& parameters) {
    return ColorFilterOperation::ActsOn(parameters);
}

template <class T>
void ColorFilmMainRenderStageTask<T>::Grain(RenderParameters<T>* params, ProgressRange& range,
                                            Image<float>& image) {
    ColorGrain<T>(params, range, image);
}

template class ColorFilmMainRenderStageTask<unsigned char>;
template class ColorFilmMainRenderStageTask<unsigned short>;
template class ColorFilmMainRenderStageTask<float>;
