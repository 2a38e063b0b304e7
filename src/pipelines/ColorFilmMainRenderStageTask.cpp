#include "pipelines/ColorFilmMainRenderStageTask.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "imaging/ImageCopying.h"
#include "imaging/ImageMasking.h"
#include "imaging/ParallelFor.h"
#include "pipelines/FilmLookState.h"
#include "pipelines/FilmWorkingImage.h"
#include "pipelines/OperationCalls.h"

namespace {

using OperationCalls::NoProgress;
using OperationCalls::OneCall;

// The rows a band of a channel-by-channel block works out at a time: few
// enough that every channel of them stays small.
constexpr int kGroupRows = 16;

}  // namespace

template <class T>
std::vector<std::size_t> ColorFilmMainRenderStageTask<T>::ActingSteps(
    FilmLook<T> const& look, PixelOrganization const& layout) {
    using Clamps = FilmOperation::Clamps;
    std::vector<FilmStep> const& steps = look.steps;
    // Whether the colours are known to lie within 0..1 where a step gets
    // them: the working image may be filled there, and any step that
    // changes pixels may take them out.
    bool coloursInRange = look.working->FillsInRange();
    bool allInRange = coloursInRange;
    std::vector<std::size_t> acting;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        FilmOperation const& step = *steps[i].operation;
        Clamps const clamps = step.Clamping();
        bool const inRange = clamps == Clamps::kColours ? coloursInRange : allInRange;
        if (!step.Acts(layout) || (clamps != Clamps::kNothing && inRange)) continue;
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
                                                     FilmLook<T> const& look,
                                                     IntRect const& block) {
    return FilmWorkingImage::WorkingRect(look.Reads(block), params);
}

template <class T>
auto ColorFilmMainRenderStageTask<T>::PlanBlock(RenderParameters<T> const& params,
                                                FilmLook<T> const& look, IntRect const& block,
                                                std::size_t most) -> BlockPlan {
    std::vector<FilmStep> const& steps = look.steps;
    PixelOrganization const layout = look.working->Layout(params.input->organization);
    std::vector<std::size_t> const acting = ActingSteps(look, layout);
    auto const neighbours = [&](std::size_t a) { return steps[a].operation->ReadsNeighbours(); };
    auto const first = std::find_if(acting.begin(), acting.end(), neighbours);
    // Steps that work pixel by pixel hold only a few rows at a time.
    if (first == acting.end()) return {.parts = {block}};
    auto const end = std::find_if(acting.rbegin(), acting.rend(), neighbours).base();
    // Alpha weighs the colours: an image with it is held whole, and so is
    // one whose blend reads every channel of a pixel at once (the gray
    // toned by inks, one channel already).
    bool const channelForm = !layout.hasAlpha && look.working->BlendsByChannel() &&
                             std::all_of(first, end, [&](std::size_t a) {
                                 return steps[a].operation->WorksByChannel();
                             });
    bool const onlyBlurs = std::all_of(
        first, end, [&](std::size_t a) { return neighbours(a) && !steps[a].operation->Resizes(); });
    bool const blurs = std::any_of(
        first, end, [&](std::size_t a) { return neighbours(a) && !steps[a].operation->Resizes(); });
    std::size_t const channels = static_cast<std::size_t>(std::max(1, layout.totalChannels));
    // The block's alpha is never blended from a working image: it is held
    // with the colours.
    bool const tailChannelForm =
        !layout.hasAlpha && std::all_of(end, acting.end(), [&](std::size_t a) {
            return steps[a].operation->WorksByChannel();
        });
    // What the steps from the first that reads neighbours to the last hold
    // beside the image they work on, in images of its channels: as large as
    // the image, and as large as the part.
    FilmOperation::Memory memory;
    std::for_each(first, end, [&](std::size_t a) {
        FilmOperation::Memory const m = steps[a].operation->WorkingMemory();
        memory.imageCopies = std::max(memory.imageCopies, m.imageCopies);
        memory.regionCopies = std::max(memory.regionCopies, m.regionCopies);
    });
    // What a part's working images take at most: the working image and what
    // the steps hold beside it (a blur's scratch as large, sharpening's); or,
    // a channel at a time, the channel, what the steps hold beside a channel
    // and, unless each channel is finished in turn, the part's pixels.
    auto const bytes = [&](IntRect const& part, bool byChannel) {
        IntRect const working = WorkingArea(params, look, part);
        std::size_t const area = static_cast<std::size_t>(working.Width()) *
                                 static_cast<std::size_t>(working.Height()) * sizeof(float);
        std::size_t const pixels = static_cast<std::size_t>(part.Width()) *
                                   static_cast<std::size_t>(part.Height()) * sizeof(float);
        std::size_t const scratch = static_cast<std::size_t>(memory.imageCopies);
        std::size_t const scaled =
            static_cast<std::size_t>(memory.regionCopies) * (byChannel ? 1 : channels) * pixels;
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
void ColorFilmMainRenderStageTask<T>::ProcessBlock(FilmLook<T> const& look) {
    if (!this->tileImage) return;
    RenderParameters<T> params = *this->parameters;
    params.threads = threads;
    params.abortTester->TestThrow();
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
    BlockPlan const plan = PlanBlock(params, look, this->tileImage->Bounds(), most);
    if (params.outputOverSource && plan.readsNeighbours) {
        throw std::logic_error("A look that reads neighbours was to render over its photo.");
    }
    std::size_t const count = plan.parts.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Each part has its turn of the task's progress, its shares within it
        // in their order, so that the progress only grows.
        ShareBounds const bounds = [&](ProgressSpan const& span) {
            double const n = static_cast<double>(count);
            double const base = static_cast<double>(i);
            return std::pair((base + span.from) / n, (base + span.to) / n);
        };
        Image<T> tile(*this->tileImage, plan.parts[i]);
        ProcessPart(look, params, bounds, sink, tile, plan);
    }
}

template <class T>
void ColorFilmMainRenderStageTask<T>::ProcessPart(FilmLook<T> const& look,
                                                  RenderParameters<T> const& params,
                                                  ShareBounds const& bounds,
                                                  ProgressUpdateSink* sink, Image<T>& tile,
                                                  BlockPlan const& plan) {
    std::vector<FilmStep> const& steps = look.steps;
    AbortTester const& abort = *params.abortTester;
    Image<T> const& input = *params.input;
    IntRect const& block = tile.Bounds();
    PixelOrganization const layout = look.working->Layout(tile.organization);

    NoProgress none;
    StepRange const range = [&](ProgressSpan const& span) {
        auto const [from, to] = bounds(span);
        return ProgressRange(sink, from, to);
    };
    StepRange const silent = [&](ProgressSpan const&) { return ProgressRange(&none, 0.0, 1.0); };
    OperationRun const silentRun = OneCall(abort, none);
    IntRect workingRect = WorkingArea(params, look, block);
    // The steps' shares are reported when the block has working pixels.
    bool const reporting = !workingRect.IsEmpty();
    std::size_t reported = 0;
    auto const reportUpTo = [&](std::size_t end) {
        for (; reporting && reported < end; ++reported) {
            if (steps[reported].operation->ReadsNeighbours()) continue;
            for (ProgressSpan const& part : steps[reported].parts) range(part).Update(1.0);
        }
    };

    std::vector<std::size_t> const acting = ActingSteps(look, layout);
    auto const readsNeighbours = [&](std::size_t a) {
        return steps[acting[a]].operation->ReadsNeighbours();
    };
    // One application of a step, its parts reporting into `ranges`.
    auto const apply = [&](std::size_t a, StepRange const& ranges, Image<float>& image) {
        FilmStep const& step = steps[acting[a]];
        step.operation->Apply(
            image, {abort, [&](int part) { return ranges(step.parts[part]); }, threads, block});
    };
    // Past the last step that reads neighbours, only the block's pixels serve.
    std::size_t blockOnly = acting.size();
    while (blockOnly > 0 && !readsNeighbours(blockOnly - 1)) --blockOnly;
    if (blockOnly == 0) {
        workingRect.Intersect(block);
        if (acting.empty() && look.working->ReturnsUnchanged()) workingRect = IntRect();
    }
    auto const run = [&](std::size_t from, std::size_t to, Image<float>& part) {
        for (std::size_t a = from; a < to; ++a) apply(a, silent, part);
    };
    std::size_t firstNeighbour = 0;
    while (firstNeighbour < blockOnly && !readsNeighbours(firstNeighbour)) ++firstNeighbour;
    // The working pixels of rows from the input, through the steps before
    // the first that reads neighbours.
    auto const prepare = [&](Image<float>& rows) {
        look.working->Fill(input, rows, silentRun);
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
        Image<float> buffer(layout, IntRect(band.left, band.top, band.right,
                                            std::min(band.bottom, band.top + kGroupRows)));
        eachGroupOf(band, [&](IntRect const& group) {
            Image<float> rows(layout, ZkImageBuffer(buffer.Data(), buffer.buffer.rowBytes, group,
                                                    sizeof(float), layout.totalChannels));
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
                        look.working->Blend(rows, part, silentRun);
                    });
                    return;
                }
                eachGroup(area, [&](Image<float>& rows) {
                    prepare(rows);
                    run(firstNeighbour, acting.size(), rows);
                    look.working->Blend(rows, part, silentRun);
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
        Image<float> working(layout, workingRect);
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
            StepRange const channelRange = [&](ProgressSpan const& span) {
                auto const [from, to] = bounds(span);
                double const width = (to - from) / channels;
                return ProgressRange(sink, from + width * c, from + width * (c + 1));
            };
            for (std::size_t a = firstNeighbour; a < blockOnly; ++a) {
                FilmStep const& step = steps[acting[a]];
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
                    look.working->BlendChannel(rows, c, part);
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
    if (look.dust && look.dusted) range(*look.dusted).Update(1.0);
}

template <class T>
void ColorFilmMainRenderStageTask<T>::Process() {
    if (!this->tileImage) return;
    ProcessBlock(LookOf(*this->parameters));
}

template class ColorFilmMainRenderStageTask<unsigned char>;
template class ColorFilmMainRenderStageTask<unsigned short>;
template class ColorFilmMainRenderStageTask<float>;
