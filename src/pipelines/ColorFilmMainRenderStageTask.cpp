#include "pipelines/ColorFilmMainRenderStageTask.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "effects/ResizeOperation.h"
#include "framework/ParameterKey.h"
#include "framework/RenderStage.h"
#include "imaging/ImageCopying.h"
#include "imaging/ImageMasking.h"
#include "imaging/ParallelFor.h"
#include "imaging/RowWalkProgress.h"
#include "pipelines/ColorFilmInputMargin.h"
#include "pipelines/ColorFilmProgressShares.h"
#include "pipelines/FilmWorkingImage.h"
#include "pipelines/OperationCalls.h"
#include "pipelines/SharedParameters.h"

namespace {

using OperationCalls::NoProgress;
using OperationCalls::OneCall;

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
IntRect ColorFilmMainRenderStageTask<T>::WorkingArea(RenderParameters<T> const& params,
                                                     std::vector<Step> const& steps,
                                                     IntRect const& block) {
    FilterParameters const& parameters = *params.parameters;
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
    return workingRect;
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::PlanBlock(RenderParameters<T> const& params,
                                                std::vector<Step> const& steps,
                                                IntRect const& block, std::size_t most)
    -> BlockPlan {
    std::vector<std::size_t> const acting = ActingSteps(steps);
    auto const neighbours = [&](std::size_t a) { return steps[a].operation->ReadsNeighbours(); };
    auto const first = std::find_if(acting.begin(), acting.end(), neighbours);
    // Steps that work pixel by pixel hold only a few rows at a time.
    if (first == acting.end()) return {.parts = {block}};
    auto const end = std::find_if(acting.rbegin(), acting.rend(), neighbours).base();
    bool const channelForm = std::all_of(
        first, end, [&](std::size_t a) { return steps[a].operation->WorksByChannel(); });
    bool const onlyBlurs = std::all_of(
        first, end, [&](std::size_t a) { return neighbours(a) && !steps[a].operation->Resizes(); });
    bool const blurs = std::any_of(
        first, end, [&](std::size_t a) { return neighbours(a) && !steps[a].operation->Resizes(); });
    bool const resizes = std::any_of(
        first, end, [&](std::size_t a) { return neighbours(a) && steps[a].operation->Resizes(); });
    std::size_t const channels =
        static_cast<std::size_t>(std::max(1, params.input->organization.totalChannels));
    // The block's alpha is never blended from a working image: it is held
    // with the colours.
    bool const tailChannelForm =
        !params.input->organization.hasAlpha && std::all_of(end, acting.end(), [&](std::size_t a) {
            return steps[a].operation->WorksByChannel();
        });
    // What a part's working images take at most: the working image and,
    // with a blur, a scratch as large (sharpening's); or, a channel at a
    // time, the channel, a blur's one-channel scratch and, unless each
    // channel is finished in turn, the part's pixels.
    // The resize scales the part's pixels apart before it writes them.
    auto const bytes = [&](IntRect const& part, bool byChannel) {
        IntRect const working = WorkingArea(params, steps, part);
        std::size_t const area = static_cast<std::size_t>(working.Width()) *
                                 static_cast<std::size_t>(working.Height()) * sizeof(float);
        std::size_t const pixels = static_cast<std::size_t>(part.Width()) *
                                   static_cast<std::size_t>(part.Height()) * sizeof(float);
        std::size_t const scratch = blurs ? 1 : 0;
        std::size_t const scaled = resizes ? (byChannel ? 1 : channels) * pixels : 0;
        std::size_t const held = byChannel && tailChannelForm ? 0 : channels * pixels;
        return scaled + (byChannel ? (1 + scratch) * area + held : (1 + scratch) * channels * area);
    };
    // Blurs alone are worked a channel at a time wherever they can; with the
    // resize or a clamp among them only where the whole image would not fit.
    // A resize alone is cut in parts instead, which cost it next to nothing
    // where working out the steps before it for every channel would.
    BlockPlan plan{
        .parts = {block},
        .channelsToSaveMemory = channelForm && blurs && !onlyBlurs && bytes(block, false) > most,
        .readsNeighbours = true};
    plan.byChannel = channelForm && (onlyBlurs || plan.channelsToSaveMemory);
    plan.finishedByChannel = plan.byChannel && tailChannelForm;
    bool const byChannel = plan.byChannel;
    // Halves of the longer side until every part's images fit.
    std::vector<IntRect>& parts = plan.parts;
    for (std::size_t i = 0; i < parts.size();) {
        IntRect const part = parts[i];
        bool const wide = part.Width() >= part.Height();
        int const side = wide ? part.Width() : part.Height();
        if (side < 2 * kPartSideAtLeast || bytes(part, byChannel) <= most) {
            ++i;
            continue;
        }
        int const middle = (wide ? part.left : part.top) + side / 2;
        IntRect first = part, second = part;
        if (wide) {
            first.right = second.left = middle;
        } else {
            first.bottom = second.top = middle;
        }
        parts[i] = first;
        parts.insert(parts.begin() + static_cast<std::ptrdiff_t>(i) + 1, second);
    }
    return plan;
}

template <class T>
void ColorFilmMainRenderStageTask<T>::ProcessBlock(ColorFilmLook const& look) {
    if (!this->tileImage) return;
    RenderParameters<T> params = *this->parameters;
    params.threads = threads;
    params.abortTester->TestThrow();
    ColorFilmProgressShares const shares(*params.parameters);
    NoProgress none;
    ProgressUpdateSink* const sink = this->progress ? this->progress.get() : &none;
    IntRect const& layer = params.scaledLayerRect;
    std::size_t const most =
        workingBytesAtMost
            ? workingBytesAtMost
            : std::max(kWorkingBytesAtLeast,
                       static_cast<std::size_t>(kWorkingBytesPerLayerPixel *
                                                static_cast<double>(layer.Width()) *
                                                static_cast<double>(layer.Height())));
    BlockPlan const plan = PlanBlock(params, look.steps, this->tileImage->Bounds(), most);
    if (params.outputOverSource && plan.readsNeighbours) {
        throw std::logic_error("A look that reads neighbours was to render over its photo.");
    }
    std::size_t const count = plan.parts.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Each part has its turn of the task's progress, its shares within it
        // in their order, so that the progress only grows.
        ShareBounds const bounds = [&](Share share) {
            double const n = static_cast<double>(count);
            double const base = static_cast<double>(i);
            return std::pair((base + shares.From(share)) / n, (base + shares.To(share)) / n);
        };
        Image<T> tile(*this->tileImage, plan.parts[i]);
        ProcessPart(look, params, bounds, sink, tile, plan);
    }
}

template <class T>
void ColorFilmMainRenderStageTask<T>::ProcessPart(ColorFilmLook const& look,
                                                  RenderParameters<T> const& params,
                                                  ShareBounds const& bounds,
                                                  ProgressUpdateSink* sink, Image<T>& tile,
                                                  BlockPlan const& plan) {
    std::vector<Step> const& steps = look.steps;
    AbortTester const& abort = *params.abortTester;
    Image<T> const& input = *params.input;
    IntRect const& block = tile.Bounds();

    NoProgress none;
    StepRange const range = [&](Share share) {
        auto const [from, to] = bounds(share);
        return ProgressRange(sink, from, to);
    };
    StepRange const silent = [&](Share) { return ProgressRange(&none, 0.0, 1.0); };
    IntRect workingRect = WorkingArea(params, steps, block);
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

    // The rows of area a few at a time, so that a cancel is seen soon.
    auto const eachGroupOf = [&](IntRect const& area, auto const& work) {
        for (int top = area.top; top < area.bottom; top += kGroupRows) {
            abort.TestThrow();
            work(IntRect(area.left, top, area.right, std::min(area.bottom, top + kGroupRows)));
        }
    };
    // The same in a buffer of every channel that serves the whole band.
    auto const eachGroup = [&](IntRect const& band, auto const& work) {
        Image<float> buffer(
            tile.organization,
            IntRect(band.left, band.top, band.right, std::min(band.bottom, band.top + kGroupRows)));
        eachGroupOf(band, [&](IntRect const& group) {
            Image<float> rows(tile.organization,
                              ZkImageBuffer(buffer.Data(), buffer.buffer.rowBytes, group,
                                            sizeof(float), tile.organization.totalChannels));
            work(rows);
        });
    };
    // Passes over a channel held apart start a band at no cost.
    auto const eachFineBand = [&](IntRect const& rect, auto const& work) {
        ForEachRowBand(
            rect, threads,
            [&](IntRect const& band) {
                abort.TestThrow();
                work(band);
            },
            kFineRowBandsPerThread);
    };

    // Dust and scratches, then the selection, on a band of the block.
    auto const touchUp = [&](IntRect const& band, Image<T>& part) {
        if (look.dust) look.dust->Apply(part, OneCall(abort, none));
        if (params.mask) ZkImageUtils::Mask<T>(band, input, *params.mask, part);
    };
    // The block's band from the input, then its working pixels blended in
    // (by blend, given the band's working area and its pixels), then the
    // touch-up.
    auto const finish = [&](IntRect const& band, auto const& blend) {
        abort.TestThrow();
        tile.buffer.CopyFrom(band, input.buffer);
        Image<T> part(tile, band);
        IntRect const area = band.Intersection(workingRect);
        if (!area.IsEmpty()) blend(area, part);
        touchUp(band, part);
    };
    // The working pixels through the last steps and blended back: from an
    // image of every channel, or without one worked out a few rows at a time.
    auto const finishBlock = [&](Image<float>* working) {
        ForEachRowBand(block, threads, [&](IntRect const& band) {
            finish(band, [&](IntRect const& area, Image<T>& part) {
                if (working) {
                    eachGroupOf(area, [&](IntRect const& group) {
                        Image<float> rows(*working, group);
                        run(blockOnly, acting.size(), rows);
                        FilmWorkingImage::BlendIntoTile(rows, part, k);
                    });
                    return;
                }
                eachGroup(area, [&](Image<float>& rows) {
                    prepare(rows);
                    run(firstNeighbour, acting.size(), rows);
                    FilmWorkingImage::BlendIntoTile(rows, part, k);
                });
            });
        });
    };

    // The block's plan decided whether its steps from the first that reads
    // neighbours to the last are worked one channel at a time.
    bool const byChannel = blockOnly > 0 && plan.byChannel;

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
        bool const finishedByChannel = plan.finishedByChannel;
        // Every channel of the block's pixels, unless each channel is
        // blended into the block as it is finished.
        std::optional<Image<float>> blockPixels;
        if (finishedByChannel) {
            eachFineBand(block,
                         [&](IntRect const& band) { tile.buffer.CopyFrom(band, input.buffer); });
        } else {
            blockPixels.emplace(layout, blockArea);
        }
        Image<float> plane(PixelOrganization::SingleChannel(), workingRect);
        for (int c = 0; c < channels; ++c) {
            // The steps before work out every channel of a few rows at a
            // time, which is cheaper than holding them all.
            eachFineBand(workingRect, [&](IntRect const& band) {
                eachGroup(band, [&](Image<float>& rows) {
                    prepare(rows);
                    ZkImageUtils::CopyArbitraryChannel(rows, c, plane, 0);
                });
            });
            // Those steps are done once the first channel is filled; the
            // shares of the steps among the neighbours' only once every
            // channel has passed them, so that the progress only grows.
            reportUpTo(acting[firstNeighbour]);
            // The channel's part of each neighbouring step's share.
            StepRange const channelRange = [&](Share share) {
                auto const [from, to] = bounds(share);
                double const width = (to - from) / channels;
                return ProgressRange(sink, from + width * c, from + width * (c + 1));
            };
            for (std::size_t a = firstNeighbour; a < blockOnly; ++a) {
                Step const& step = steps[acting[a]];
                if (!readsNeighbours(a)) {
                    eachFineBand(workingRect, [&](IntRect const& band) {
                        Image<float> rows(plane, band);
                        step.operation->ApplyChannel(rows, OneCall(abort, none, 1, block));
                    });
                    continue;
                }
                step.operation->ApplyChannel(
                    plane, {abort, [&](int part) { return channelRange(step.parts[part]); },
                            threads, block});
            }
            if (finishedByChannel) {
                // The last steps and the blend in one pass over each band.
                eachFineBand(blockArea, [&](IntRect const& band) {
                    Image<float> rows(plane, band);
                    for (std::size_t a = blockOnly; a < acting.size(); ++a) {
                        steps[acting[a]].operation->ApplyChannel(rows,
                                                                 OneCall(abort, none, 1, block));
                    }
                    Image<T> part(tile, band);
                    FilmWorkingImage::BlendChannelIntoTile(rows, c, part, k);
                });
            } else {
                eachFineBand(blockArea, [&](IntRect const& band) {
                    ZkImageUtils::CopyArbitraryChannel(Image<float>(plane, band), 0, *blockPixels,
                                                       c);
                });
            }
        }
        reportUpTo(acting[blockOnly - 1]);
        if (!finishedByChannel) {
            finishBlock(&*blockPixels);
        } else if (look.dust || params.mask) {
            ForEachRowBand(block, threads, [&](IntRect const& band) {
                abort.TestThrow();
                Image<T> part(tile, band);
                touchUp(band, part);
            });
        }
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
IntRect ColorFilmMainRenderStageTask<T>::ResizeSource(RenderParameters<T> const& params,
                                                      IntRect const& needed) {
    return ResizeOperation(*params.parameters, params.scaledLayerRect).Source(needed);
}

template <class T>
bool ColorFilmMainRenderStageTask<T>::ResizeKeepsSize(RenderParameters<T> const& params) {
    return ResizeOperation::KeepsSize(params.parameters->template GetParameter<double>("IMrs"_key),
                                      params.scaledLayerRect);
}

template class ColorFilmMainRenderStageTask<unsigned char>;
template class ColorFilmMainRenderStageTask<unsigned short>;
template class ColorFilmMainRenderStageTask<float>;
