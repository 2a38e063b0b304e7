#include "pipelines/ColorFilmMainRenderStageTask.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "effects/BlurAndSharpen.h"
#include "effects/ColorGrain.h"
#include "effects/DustAndScratches.h"
#include "effects/FilmRenderValues.h"
#include "effects/ToneCurve.h"
#include "effects/Vignette.h"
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

// The tone curve of the parameters, push processing added to its master contrast.
ToneCurve PushedToneCurve(FilterParameters const& parameters) {
    ToneCurve curve = FilmRenderValues::GetToneCurve(parameters);
    float const push = static_cast<float>(parameters.GetParameter<double>("BWpu"_key) / 3.0);
    float contrast = curve.GetContrast(ToneCurve::kMaster) + push;
    if (contrast < -1.0f) contrast = -1.0f;
    if (contrast > 1.0f) contrast = 1.0f;
    curve.SetContrast(ToneCurve::kMaster, contrast);
    return curve;
}

// The rows a band of a channel-by-channel block works out at a time: few
// enough that every channel of them stays small.
constexpr int kGroupRows = 16;

}  // namespace

template <class T>
SharedParameters<T> const& ColorFilmMainRenderStageTask<T>::Layers() const {
    return static_cast<SharedParameters<T> const&>(*this->parameters->context->state);
}

template <class T>
PixelOrganization ColorFilmMainRenderStageTask<T>::WorkingLayout() const {
    return this->tileImage ? this->tileImage->organization : PixelOrganization();
}

template <class T>
std::vector<std::size_t> ColorFilmMainRenderStageTask<T>::ActingSteps(
    std::vector<WorkingStep> const& steps) {
    using Clamps = typename WorkingStep::Clamps;
    // Whether the colours are known to lie within 0..1 where a step gets
    // them: 8-bit samples fill the working image there, and any step that
    // changes pixels may take them out.
    bool coloursInRange = std::is_same_v<T, unsigned char>;
    bool allInRange = coloursInRange;
    std::vector<std::size_t> acting;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        WorkingStep const& step = steps[i];
        bool const inRange = step.clamps == Clamps::kColours ? coloursInRange : allInRange;
        if (!step.acts || (step.clamps != Clamps::kNothing && inRange)) continue;
        acting.push_back(i);
        // The resize's clamp keeps the margin as it is: only the colour clamp
        // of the whole working image leaves it known.
        if (step.clamps == Clamps::kColours) {
            coloursInRange = true;
        } else if (step.clamps == Clamps::kNothing) {
            coloursInRange = allInRange = false;
        }
    }
    return acting;
}

template <class T>
void ColorFilmMainRenderStageTask<T>::ProcessBlock(bool dust,
                                                   std::vector<WorkingStep> const& steps) {
    if (!this->tileImage) return;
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
    auto const resize =
        std::find_if(steps.begin(), steps.end(), [](WorkingStep const& s) { return s.resizes; });
    IntRect const reads = resize == steps.end() ? block : ResizeSource(params, block);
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
    auto const readsNeighbours = [&](std::size_t a) { return steps[acting[a]].readsNeighbours; };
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
        for (std::size_t a = from; a < to; ++a) steps[acting[a]].run(&params, silent, part);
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
        if (dust)
            DustAndScratches<T>(&params, silent(ColorFilmProgressShares::kDustAndScratches), part);
        if (params.mask) ZkImageUtils::Mask<T>(band, input, *params.mask, part);
    };
    auto const finishBlock = [&](Image<float>* working) {
        ForEachRowBand(block, threads, [&](IntRect const& band) { finish(band, working); });
    };

    // When every step that reads neighbours works channel by channel, the
    // working image is held one channel at a time.
    bool byChannel = blockOnly > 0;
    for (std::size_t a = firstNeighbour; a < blockOnly; ++a) {
        byChannel = byChannel && readsNeighbours(a) && steps[acting[a]].runChannel;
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
            steps[acting[a]].run(&params, range, working);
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
                steps[acting[a]].runChannel(&params, channelRange, plane);
            }
            ForEachRowBand(blockArea, threads, [&](IntRect const& band) {
                abort.TestThrow();
                ZkImageUtils::CopyArbitraryChannel(Image<float>(plane, band), 0, blockPixels, c);
            });
        }
        finishBlock(&blockPixels);
    }
    reportUpTo(steps.size());
    if (dust) range(ColorFilmProgressShares::kDustAndScratches).Update(1.0);
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::LayersStep(MultipleLayers const& layers) -> WorkingStep {
    return {false, std::nullopt,
            [&layers](RenderParameters<T>* params, StepRange const&, Image<float>& image) {
                layers.Composite(params->scaledLayerRect, image);
            },
            false, layers.Draws()};
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::VignetteStep() -> WorkingStep {
    return {false, ColorFilmProgressShares::kVignette,
            [](RenderParameters<T>* params, StepRange const& range, Image<float>& image) {
                Vignette<T>(params, range(ColorFilmProgressShares::kVignette), image);
            },
            false, VignetteActs(*this->parameters->parameters)};
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::FilmStripStep() -> WorkingStep {
    return {false, ColorFilmProgressShares::kFilmStrip,
            [this](RenderParameters<T>* params, StepRange const& range, Image<float>& image) {
                ProgressRange filmStrip = range(ColorFilmProgressShares::kFilmStrip);
                FilmStrip(params, filmStrip, image);
            },
            false, FilmStripActs(*this->parameters->parameters, WorkingLayout())};
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::ToneStep(FilterParameters const* tone) -> WorkingStep {
    return {false, ColorFilmProgressShares::kTone,
            [this, tone](RenderParameters<T>* params, StepRange const& range, Image<float>& image) {
                RenderParameters<T> toneParams = *params;
                if (tone) toneParams.parameters = tone;
                ProgressRange toneRange = range(ColorFilmProgressShares::kTone);
                GammaAndCurve(&toneParams, toneRange, image);
            },
            false, PushedToneCurve(tone ? *tone : *this->parameters->parameters).CanAffectInput()};
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::ColorFilterStep() -> WorkingStep {
    return {false, ColorFilmProgressShares::kColorFilter,
            [this](RenderParameters<T>* params, StepRange const& range, Image<float>& image) {
                ProgressRange colorFilter = range(ColorFilmProgressShares::kColorFilter);
                ColorFilter(params, colorFilter, image);
            },
            false, ColorFilterActs(*this->parameters->parameters)};
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::BlurAndSharpenStep() -> WorkingStep {
    FilterParameters const& parameters = *this->parameters->parameters;
    WorkingStep step{true, std::nullopt,
                     [](RenderParameters<T>* params, StepRange const& range, Image<float>& image) {
                         ProgressRange blur = range(ColorFilmProgressShares::kBlur);
                         ProgressRange sharpen = range(ColorFilmProgressShares::kSharpen);
                         BlurAndSharpen<T>(params, blur, sharpen, image, true);
                     },
                     false, BlurAndSharpenActs(parameters)};
    if (BlurAndSharpenWorksByChannel(parameters, WorkingLayout())) {
        step.runChannel = [](RenderParameters<T>* params, StepRange const& range,
                             Image<float>& plane) {
            ProgressRange blur = range(ColorFilmProgressShares::kBlur);
            BlurAndSharpenChannel<T>(params, blur, plane);
        };
    }
    return step;
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::ClampStep() -> WorkingStep {
    return {false,
            std::nullopt,
            [](RenderParameters<T>*, StepRange const&, Image<float>& image) {
                FilmWorkingImage::ClampColors(image);
            },
            false,
            true,
            WorkingStep::Clamps::kColours};
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::ResizeStep() -> WorkingStep {
    // At its own size the layer only has its samples brought into 0..1.
    bool const keepsSize = ResizeKeepsSize(*this->parameters);
    return {!keepsSize,
            std::nullopt,
            [this](RenderParameters<T>* params, StepRange const&, Image<float>& image) {
                ImageResize(params, image, this->tileImage->Bounds());
            },
            true,
            true,
            keepsSize ? WorkingStep::Clamps::kEverySample : WorkingStep::Clamps::kNothing};
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::GrainStep() -> WorkingStep {
    RenderParameters<T> const& params = *this->parameters;
    ColorGrainSettings const grain =
        ColorGrainSettings::From(*params.parameters, params.documentRect, params.downscale);
    return {false, ColorFilmProgressShares::kGrain,
            [this](RenderParameters<T>* params, StepRange const& range, Image<float>& image) {
                ProgressRange grain = range(ColorFilmProgressShares::kGrain);
                Grain(params, grain, image);
            },
            false, grain.Acts(WorkingLayout())};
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
    ToneCurve curve = PushedToneCurve(*params->parameters);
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
