#include "pipelines/LookDriver.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "imaging/BandsProgress.h"
#include "imaging/Executor.h"
#include "imaging/HostMemory.h"
#include "imaging/ImageCopying.h"
#include "imaging/ImageMasking.h"
#include "imaging/ParallelFor.h"
#include "imaging/PassBuffers.h"
#include "imaging/PlaneStore.h"
#include "imaging/RenderException.h"
#include "imaging/StoredBlur.h"
#include "imaging/budget/MemoryLedger.h"
#include "imaging/budget/MemoryRefusal.h"
#include "pipelines/BlockPlan.h"
#include "pipelines/BlockRoom.h"
#include "pipelines/OperationCalls.h"
#include "pipelines/StoredWorkingWords.h"
#include "platform/ScratchFile.h"

namespace {

using OperationCalls::NoProgress;

// One piece's turn of its task's progress: a span of the look's lands at
// (index + from) / count .. (index + to) / count, so that the progress only
// grows from piece to piece.
struct PieceProgress {
    ProgressUpdateSink* sink;
    double index;
    double count;

    ProgressRange Range(ProgressSpan const& span) const {
        return ProgressRange(sink, (index + span.from) / count, (index + span.to) / count);
    }
    // Where a span of the look's up to `end` lands when that work is done
    // once for every channel: channel c of `channels` takes its share of the
    // whole run, c / channels of the way on, so that the progress grows from
    // channel to channel however many steps each works.
    ProgressRange ChannelRange(ProgressSpan const& span, double end, int c, int channels) const {
        double const before = c * end;
        return Range({(before + span.from) / channels, (before + span.to) / channels});
    }
};

using SpanRanges = std::function<ProgressRange(ProgressSpan const&)>;

// The rows `group` in `buffer`, which is as wide and at least as tall.
Image<float> RowsIn(Image<float>& buffer, IntRect const& group) {
    return Image<float>(buffer.organization,
                        ZkImageBuffer(buffer.Data(), buffer.buffer.rowBytes, group, sizeof(float),
                                      buffer.organization.totalChannels));
}

// The parts of the progress that no step reports as it works: making the
// working image, and the steps that do not read neighbours, worked in bands
// of rows. Each is passed once, in its order, each span landing where
// `ranges` puts it: either reported done at once, or handed to the bands that
// work it, which move the progress over it as each is done.
class PassedParts {
public:
    // Those of the steps before `from` count as passed.
    PassedParts(LookSpans const& spans, std::vector<FilmStep> const& steps, SpanRanges ranges,
                std::size_t from = 0)
        : spans(spans), steps(steps), ranges(std::move(ranges)), next(from), filled(from > 0) {}

    // Those of the steps before `end`, done.
    void Before(std::size_t end) {
        if (!filled) {
            for (ProgressSpan const& part : spans.filled) ranges(part).Update(1.0);
        }
        filled = true;
        for (; next < end; ++next) {
            if (steps[next].operation->ReadsNeighbours()) continue;
            for (ProgressSpan const& part : spans.steps[next]) ranges(part).Update(1.0);
        }
    }

    // Where those of the steps before `end` lie together, for the bands that
    // work them all at once to report into; they count as passed. They start
    // where the last step that reads neighbours, which reports itself, ends.
    ProgressRange InBands(std::size_t end) {
        while (next < end && steps[next].operation->ReadsNeighbours()) ++next;
        double const from = filled ? spans.Through(next) : 0.0;
        filled = true;
        next = std::max(next, end);
        return ranges({from, spans.Through(next)});
    }

private:
    LookSpans const& spans;
    std::vector<FilmStep> const& steps;
    SpanRanges const ranges;
    std::size_t next;
    bool filled;
};

// The work of a look on one piece of a block, `output` its pixels, by the
// strategy the block's plan and the piece's steps call for.
template <class T>
class PieceDriver {
public:
    // makesRoom: the piece's pixels are the last of its block and its plan
    // holds more than the block's budget (see MakeRoomForOutput).
    PieceDriver(FilmLook<T> const& look, LookSpans const& spans, RenderParameters<T> const& params,
                BlockPlan const& plan, PieceProgress const& progress, Image<T>& output,
                bool makesRoom, platform::ScratchFile* storeFile = nullptr);

    void Render();

private:
    // No acting step reads neighbours, or the piece has no working pixels:
    // each band of the piece from the source, its working pixels made a few
    // rows at a time, worked through every step and blended in; the piece's
    // progress moves group by group.
    void InRowGroups() const;
    // Finishes the piece a row group at a time on the render's threads, each
    // group's working rows filled by `fill` and blended into the piece.
    template <class Fill>
    void FinishInGroups(ProgressUpdateSink& sink, Fill const& fill) const;
    void OnWholeImage();
    void ChannelAtATime();
    // On the whole working image held in a store (plan.stored): each run of
    // steps that work pixel by pixel one pass over it in bands, each step
    // that reads neighbours on the store, then the piece finished from it.
    void InStore();
    // The acting steps from `from` (0: the first pass fills it) on, worked on
    // image, which holds every channel, their parts passed by `passed`; then
    // the piece finished from it.
    void WorkWhole(Image<float>& image, std::size_t from, PassedParts& passed);

    // The working pixels of rows: from the source, through the steps before
    // the first that reads neighbours.
    void Prepare(Image<float>& rows) const;
    // One pass of acting steps [from, to) over a working image of every
    // channel in bands of rows, each row group done moving `pass` on; from 0,
    // the pass that fills it.
    void PixelPass(Image<float>& working, std::size_t from, std::size_t to,
                   ProgressUpdateSink& pass) const;
    // Acting steps [from, to) on rows, reporting nothing.
    void Run(std::size_t from, std::size_t to, Image<float>& rows) const;
    // One application of acting step a, its parts reporting into `ranges`.
    void Apply(std::size_t a, SpanRanges const& ranges, Image<float>& image) const;
    // How acting step a is applied, on `runThreads`, its declared parts
    // reporting into `ranges`.
    OperationRun StepRun(std::size_t a, SpanRanges const& ranges, int runThreads) const;
    bool ReadsNeighbours(std::size_t a) const {
        return steps[acting[a]].operation->ReadsNeighbours();
    }

    // A channel a time: channel c of the working pixels into plane, the
    // steps that read neighbours (and those between them) on it, then the
    // channel blended into the piece or kept with the others, each reporting
    // into the channel's share (what is worked in bands, band by band).
    void FillChannel(int c, Image<float>& plane, ProgressUpdateSink& filling) const;
    void WorkChannel(Image<float>& plane, SpanRanges const& share, PassedParts& passed) const;
    void FinishChannel(int c, Image<float>& plane, ProgressUpdateSink& finishing) const;
    void KeepChannel(int c, Image<float>& plane, Image<float>& kept) const;

    // Each band of the piece from the source, its working pixels read from a
    // working image of every channel, through acting steps from firstStep on
    // and blended in, the progress moving on from `from` group by group. A
    // first step before pieceOnly writes its rows apart: it makes each group
    // of rows from the working image, which it reads.
    void FinishFromWorking(Image<float>& working, double from, std::size_t firstStep) const;
    // The piece's band from the source `rows` rows at a time, its working
    // pixels blended in by blend(area, pixels), then the touch-up; each group
    // done moves `finishing` on, so that the progress moves within a band
    // however few bands there are.
    template <class Blend>
    void Finish(IntRect const& band, Blend const& blend, BandsProgress& finishing,
                int rows = kGroupRows) const;
    // Dust and scratches, then the selection, on a row group of the piece.
    void TouchUp(IntRect const& band, Image<T>& pixels) const;
    // The piece's pixels are about to be written, which may take them into
    // memory for the first time: the buffers freed by the steps before, kept
    // for the next ones, go where they would take the process above its peak.
    // Only for the last piece of a block that holds more than its budget:
    // elsewhere the next piece takes those buffers at no cost, and a look
    // within its budget stays within its bytes a pixel beside them.
    void MakeRoomForOutput() const;

    // The rows of area a few at a time, so that a cancel is seen soon; the
    // same in one buffer of every channel that serves the whole band; and
    // fine bands of rows over the threads, which start at no cost.
    template <class Work>
    void EachGroupOf(IntRect const& area, Work const& work, int rows = kGroupRows) const;
    template <class Work>
    void EachGroup(IntRect const& band, Work const& work) const;
    template <class Work>
    void EachFineBand(IntRect const& rect, Work const& work) const;
    // The same, each band done moving `sink` on.
    template <class Work>
    void EachFineBand(IntRect const& rect, ProgressUpdateSink& sink, Work const& work) const;

    FilmLook<T> const& look;
    LookSpans const& spans;
    std::vector<FilmStep> const& steps;
    RenderParameters<T> const& params;
    BlockPlan const& plan;
    PieceProgress const progress;
    Image<T>& output;
    Image<T> const& input;
    AbortTester const& abort;
    IntRect const piece;
    int const threads;
    PixelOrganization const layout;
    mutable NoProgress none;
    // Where what is worked in bands reports: nowhere.
    SpanRanges const quiet;
    // How making, writing back and dusting are run: reporting nowhere.
    OperationRun const silent;
    std::vector<std::size_t> const acting;
    IntRect workingRect;
    // Acting steps from pieceOnly on read no neighbours: only the piece's
    // pixels serve them. Those before firstNeighbour work pixel by pixel
    // before the first that reads them. A channel at a time, the steps
    // before channelEnd are worked on each channel's plane.
    std::size_t pieceOnly;
    std::size_t firstNeighbour = 0;
    std::size_t channelEnd;
    bool const makesRoom;
    // Where a store's planes that memory does not hold lie.
    platform::ScratchFile* const storeFile;
};

template <class T>
PieceDriver<T>::PieceDriver(FilmLook<T> const& look, LookSpans const& spans,
                            RenderParameters<T> const& params, BlockPlan const& plan,
                            PieceProgress const& progress, Image<T>& output, bool makesRoom,
                            platform::ScratchFile* storeFile)
    : look(look),
      spans(spans),
      steps(look.steps),
      params(params),
      plan(plan),
      progress(progress),
      output(output),
      input(*params.input),
      abort(*params.abortTester),
      piece(output.Bounds()),
      threads(plan.threads),
      layout(look.working->Layout(output.organization)),
      quiet([this](ProgressSpan const&) { return ProgressRange(&none, 0.0, 1.0); }),
      silent(abort, [this](int) { return ProgressRange(&none, 0.0, 1.0); }),
      acting(ActingSteps(look, layout)),
      workingRect(WorkingArea(look, params, piece)),
      pieceOnly(acting.size()),
      makesRoom(makesRoom),
      storeFile(storeFile) {
    while (pieceOnly > 0 && !ReadsNeighbours(pieceOnly - 1)) --pieceOnly;
    while (firstNeighbour < pieceOnly && !ReadsNeighbours(firstNeighbour)) ++firstNeighbour;
    channelEnd = pieceOnly;
    if (plan.wholeFrom) {
        channelEnd = static_cast<std::size_t>(
            std::find(acting.begin(), acting.end(), *plan.wholeFrom) - acting.begin());
    }
    if (pieceOnly == 0) {
        workingRect.Intersect(piece);
        if (acting.empty() && look.working->ReturnsUnchanged()) workingRect = IntRect();
    }
}

template <class T>
void PieceDriver<T>::Render() {
    if (pieceOnly == 0 || workingRect.IsEmpty()) {
        InRowGroups();
    } else if (plan.stored) {
        InStore();
    } else if (!plan.byChannel) {
        OnWholeImage();
    } else {
        ChannelAtATime();
    }
}

template <class T>
void PieceDriver<T>::InRowGroups() const {
    // The whole of the piece's progress moves group by group.
    ProgressRange all = progress.Range({0.0, 1.0});
    FinishInGroups(all, [&](IntRect const&, Image<float>& rows) {
        Prepare(rows);
        Run(firstNeighbour, acting.size(), rows);
    });
}

template <class T>
template <class Fill>
void PieceDriver<T>::FinishInGroups(ProgressUpdateSink& sink, Fill const& fill) const {
    BandsProgress finishing(&sink, 0.0, 1.0, piece.Height());
    IntRect const columns = piece.Intersection(workingRect);
    ForEachRowBand(piece, threads, [&](IntRect const& band) {
        IntRect const area = band.Intersection(columns);
        Image<float> buffer(layout, IntRect(area.left, area.top, area.right,
                                            std::min(area.bottom, area.top + kGroupRows)));
        Finish(
            band,
            [&](IntRect const& group, Image<T>& pixels) {
                Image<float> rows = RowsIn(buffer, group);
                fill(group, rows);
                look.working->Blend(rows, pixels, silent);
            },
            finishing);
    });
}

template <class T>
void PieceDriver<T>::OnWholeImage() {
    Image<float> working(layout, workingRect);
    PassedParts passed(spans, steps,
                       [this](ProgressSpan const& span) { return progress.Range(span); });
    WorkWhole(working, 0, passed);
}

template <class T>
void PieceDriver<T>::WorkWhole(Image<float>& image, std::size_t from, PassedParts& passed) {
    SpanRanges const ranges = [this](ProgressSpan const& span) { return progress.Range(span); };
    // Each run of steps that work pixel by pixel is one pass, the first
    // filling the working image. A last step that writes its rows apart is
    // left to the finish.
    std::size_t const worked = plan.finishesApart ? pieceOnly - 1 : pieceOnly;
    std::size_t next = from;
    for (std::size_t a = from; a < pieceOnly; ++a) {
        if (!ReadsNeighbours(a)) continue;
        if (next == 0 || a > next) {
            ProgressRange pass = passed.InBands(acting[a]);
            PixelPass(image, next, a, pass);
        }
        if (a == worked) break;
        passed.Before(acting[a]);
        Apply(a, ranges, image);
        next = a + 1;
    }
    double const finished =
        spans.Through(worked < pieceOnly ? acting[worked] : acting[pieceOnly - 1] + 1);
    FinishFromWorking(image, finished, worked);
}

template <class T>
void PieceDriver<T>::InStore() {
    SpanRanges const ranges = [this](ProgressSpan const& span) { return progress.Range(span); };
    PassedParts passed(spans, steps, ranges);
    int const channels = layout.totalChannels;
    // The first scratch plane, which every blur works over and over, is held
    // in memory first, then the working image's samples, then the other
    // scratch planes.
    std::vector<bool> inMemory(static_cast<std::size_t>(plan.planes), false);
    int held = 0;
    auto const hold = [&](int p) {
        if (p < plan.planes && held < plan.planesInMemory) {
            inMemory[static_cast<std::size_t>(p)] = true;
            ++held;
        }
    };
    hold(channels);
    for (int p = 0; p < plan.planes; ++p) {
        if (p != channels) hold(p);
    }
    PlaneStore store(workingRect, inMemory, storeFile, plan.bands.columns);
    // Each run of steps that work pixel by pixel is one pass, the first
    // filling the store.
    std::size_t next = 0;
    for (std::size_t a = 0; a < pieceOnly; ++a) {
        if (!ReadsNeighbours(a)) continue;
        if (next == 0 || a > next) {
            ProgressRange pass = passed.InBands(acting[a]);
            std::size_t const from = next;
            PassBuffers buffers(
                layout, IntRect(workingRect.left, workingRect.top, workingRect.right,
                                std::min(workingRect.bottom, workingRect.top + plan.bands.rows)));
            EachStoreBand(workingRect, threads, plan.bands, abort, &pass, 0.0, 1.0,
                          [&](IntRect const& band) {
                              buffers.With(band, [&](Image<float>& rows) {
                                  if (from == 0) {
                                      Prepare(rows);
                                  } else {
                                      store.ReadPixels(0, band, rows);
                                      Run(from, a, rows);
                                  }
                                  store.WritePixels(0, band, rows);
                              });
                          });
        }
        passed.Before(acting[a]);
        steps[acting[a]].operation->ApplyStored(store, layout, channels, plan.bands,
                                                StepRun(a, ranges, threads));
        next = a + 1;
    }
    MakeRoomForOutput();
    ProgressRange rest = progress.Range({spans.Through(acting[pieceOnly - 1] + 1), 1.0});
    FinishInGroups(rest, [&](IntRect const& group, Image<float>& rows) {
        store.ReadPixels(0, group, rows);
        Run(pieceOnly, acting.size(), rows);
    });
}

template <class T>
void PieceDriver<T>::ChannelAtATime() {
    // Every channel of the piece's pixels, or of what the steps worked whole
    // read for it, unless each channel is blended into the piece as it is
    // finished.
    std::optional<Image<float>> kept;
    if (plan.finishedByChannel) {
        MakeRoomForOutput();
        EachFineBand(piece,
                     [&](IntRect const& band) { output.buffer.CopyFrom(band, input.buffer); });
    } else {
        IntRect const keptArea = channelEnd < pieceOnly
                                     ? WorkingAreaFrom(look, params, piece, acting[channelEnd])
                                     : piece;
        kept.emplace(layout, keptArea.Intersection(workingRect));
    }
    // Each channel makes its working pixels and works the steps up to the
    // last that reads neighbours (or to those worked whole), and the later
    // ones where it is finished in turn: its share of the progress covers
    // all of that.
    std::size_t const channelSteps =
        plan.finishedByChannel ? steps.size() : acting[channelEnd - 1] + 1;
    double const channelsEnd = spans.Through(channelSteps);
    int const channels = layout.totalChannels;
    {
        Image<float> plane(PixelOrganization::SingleChannel(), workingRect);
        for (int c = 0; c < channels; ++c) {
            SpanRanges const share = [this, channelsEnd, c, channels](ProgressSpan const& span) {
                return progress.ChannelRange(span, channelsEnd, c, channels);
            };
            PassedParts passed(spans, steps, share);
            ProgressRange filling = passed.InBands(acting[firstNeighbour]);
            FillChannel(c, plane, filling);
            WorkChannel(plane, share, passed);
            if (plan.finishedByChannel) {
                ProgressRange finishing = passed.InBands(channelSteps);
                FinishChannel(c, plane, finishing);
            } else {
                KeepChannel(c, plane, *kept);
            }
        }
    }
    if (channelEnd < pieceOnly) {
        PassedParts passed(
            spans, steps, [this](ProgressSpan const& span) { return progress.Range(span); },
            acting[channelEnd]);
        WorkWhole(*kept, channelEnd, passed);
        return;
    }
    if (!plan.finishedByChannel) {
        FinishFromWorking(*kept, channelsEnd, pieceOnly);
        return;
    }
    ProgressRange rest = progress.Range({channelsEnd, 1.0});
    BandsProgress finishing(&rest, 0.0, 1.0, piece.Height());
    if (!look.dust && !params.mask) {
        finishing.Done(piece.Height());
        return;
    }
    ForEachRowBand(piece, threads, [&](IntRect const& band) {
        EachGroupOf(band, [&](IntRect const& group) {
            Image<T> pixels(output, group);
            TouchUp(group, pixels);
            finishing.Done(group.Height());
        });
    });
}

template <class T>
void PieceDriver<T>::Prepare(Image<float>& rows) const {
    look.working->Fill(input, rows, silent);
    Run(0, firstNeighbour, rows);
}

template <class T>
void PieceDriver<T>::PixelPass(Image<float>& working, std::size_t from, std::size_t to,
                               ProgressUpdateSink& pass) const {
    IntRect const& rect = working.Bounds();
    BandsProgress bands(&pass, 0.0, 1.0, rect.Height());
    ForEachRowBand(rect, threads, [&](IntRect const& band) {
        EachGroupOf(band, [&](IntRect const& group) {
            Image<float> rows(working, group);
            if (from == 0) {
                Prepare(rows);
            } else {
                Run(from, to, rows);
            }
            bands.Done(group.Height());
        });
    });
}

template <class T>
void PieceDriver<T>::Run(std::size_t from, std::size_t to, Image<float>& rows) const {
    for (std::size_t a = from; a < to; ++a) Apply(a, quiet, rows);
}

template <class T>
void PieceDriver<T>::Apply(std::size_t a, SpanRanges const& ranges, Image<float>& image) const {
    steps[acting[a]].operation->Apply(image, StepRun(a, ranges, threads));
}

template <class T>
OperationRun PieceDriver<T>::StepRun(std::size_t a, SpanRanges const& ranges,
                                     int runThreads) const {
    // The run has checked that the operation declared the part.
    std::vector<ProgressSpan> const& parts = spans.steps[acting[a]];
    return {abort, [&parts, &ranges](int part) { return ranges(parts[part]); }, runThreads, piece};
}

template <class T>
void PieceDriver<T>::FillChannel(int c, Image<float>& plane, ProgressUpdateSink& filling) const {
    // The steps before work out every channel of a few rows at a time,
    // which is cheaper than holding them all.
    EachFineBand(workingRect, filling, [&](IntRect const& band) {
        EachGroup(band, [&](Image<float>& rows) {
            Prepare(rows);
            ZkImageUtils::CopyArbitraryChannel(rows, c, plane, 0);
        });
    });
}

template <class T>
void PieceDriver<T>::WorkChannel(Image<float>& plane, SpanRanges const& share,
                                 PassedParts& passed) const {
    for (std::size_t a = firstNeighbour; a < channelEnd; ++a) {
        FilmOperation const& step = *steps[acting[a]].operation;
        if (!ReadsNeighbours(a)) {
            ProgressRange stepping = passed.InBands(acting[a] + 1);
            EachFineBand(workingRect, stepping, [&](IntRect const& band) {
                Image<float> rows(plane, band);
                step.ApplyChannel(rows, StepRun(a, quiet, 1));
            });
            continue;
        }
        passed.Before(acting[a]);
        step.ApplyChannel(plane, StepRun(a, share, threads));
    }
}

template <class T>
void PieceDriver<T>::FinishChannel(int c, Image<float>& plane,
                                   ProgressUpdateSink& finishing) const {
    // The last steps and the blend in one pass over each band.
    EachFineBand(piece.Intersection(workingRect), finishing, [&](IntRect const& band) {
        Image<float> rows(plane, band);
        for (std::size_t a = pieceOnly; a < acting.size(); ++a) {
            steps[acting[a]].operation->ApplyChannel(rows, StepRun(a, quiet, 1));
        }
        Image<T> pixels(output, band);
        look.working->BlendChannel(rows, c, pixels);
    });
}

template <class T>
void PieceDriver<T>::KeepChannel(int c, Image<float>& plane, Image<float>& kept) const {
    EachFineBand(kept.Bounds(), [&](IntRect const& band) {
        ZkImageUtils::CopyArbitraryChannel(Image<float>(plane, band), 0, kept, c);
    });
}

template <class T>
void PieceDriver<T>::FinishFromWorking(Image<float>& working, double from,
                                       std::size_t firstStep) const {
    MakeRoomForOutput();
    ProgressRange rest = progress.Range({from, 1.0});
    BandsProgress finishing(&rest, 0.0, 1.0, piece.Height());
    IntRect const columns = piece.Intersection(workingRect);
    PassBuffers buffers(layout, IntRect(columns.left, 0, columns.right, kApartRows));
    auto const apart = [&](IntRect const& group, Image<T>& pixels) {
        FilmOperation const& step = *steps[acting[firstStep]].operation;
        buffers.With(group, [&](Image<float>& rows) {
            step.ApplyInto(working, rows, StepRun(firstStep, quiet, 1));
            Run(pieceOnly, acting.size(), rows);
            look.working->Blend(rows, pixels, silent);
        });
    };
    auto const inPlace = [&](IntRect const& group, Image<T>& pixels) {
        Image<float> rows(working, group);
        Run(pieceOnly, acting.size(), rows);
        look.working->Blend(rows, pixels, silent);
    };
    ForEachRowBand(piece, threads, [&](IntRect const& band) {
        if (firstStep < pieceOnly) {
            Finish(band, apart, finishing, kApartRows);
        } else {
            Finish(band, inPlace, finishing);
        }
    });
}

template <class T>
template <class Blend>
void PieceDriver<T>::Finish(IntRect const& band, Blend const& blend, BandsProgress& finishing,
                            int rows) const {
    EachGroupOf(
        band,
        [&](IntRect const& group) {
            output.buffer.CopyFrom(group, input.buffer);
            Image<T> pixels(output, group);
            IntRect const area = group.Intersection(workingRect);
            if (!area.IsEmpty()) blend(area, pixels);
            TouchUp(group, pixels);
            finishing.Done(group.Height());
        },
        rows);
}

template <class T>
void PieceDriver<T>::TouchUp(IntRect const& band, Image<T>& pixels) const {
    if (look.dust) look.dust->Apply(pixels, silent);
    if (params.mask) ZkImageUtils::Mask<T>(band, input, *params.mask, pixels);
}

template <class T>
void PieceDriver<T>::MakeRoomForOutput() const {
    if (!makesRoom) return;
    host_make_room(static_cast<unsigned long>(piece.Width()) * piece.Height() * output.pixelStep *
                   sizeof(T));
}

template <class T>
template <class Work>
void PieceDriver<T>::EachGroupOf(IntRect const& area, Work const& work, int rows) const {
    for (int top = area.top; top < area.bottom; top += rows) {
        abort.TestThrow();
        work(IntRect(area.left, top, area.right, std::min(area.bottom, top + rows)));
    }
}

template <class T>
template <class Work>
void PieceDriver<T>::EachGroup(IntRect const& band, Work const& work) const {
    Image<float> buffer(layout, IntRect(band.left, band.top, band.right,
                                        std::min(band.bottom, band.top + kGroupRows)));
    EachGroupOf(band, [&](IntRect const& group) {
        Image<float> rows = RowsIn(buffer, group);
        work(rows);
    });
}

template <class T>
template <class Work>
void PieceDriver<T>::EachFineBand(IntRect const& rect, Work const& work) const {
    ForEachRowBand(
        rect, threads,
        [&](IntRect const& band) {
            abort.TestThrow();
            work(band);
        },
        kFineRowBandsPerThread);
}

template <class T>
template <class Work>
void PieceDriver<T>::EachFineBand(IntRect const& rect, ProgressUpdateSink& sink,
                                  Work const& work) const {
    BandsProgress bands(&sink, 0.0, 1.0, rect.Height());
    EachFineBand(rect, [&](IntRect const& band) {
        work(band);
        bands.Done(band.Height());
    });
}

// Whether the layer pictures' store's folder can be written and its disc
// has room for `bytes` of planes.
bool DiscTakes(std::size_t bytes) {
    LayerPictureStore const disc;
    if (!disc.CannotWrite().isEmpty()) return false;
    std::optional<qint64> const room = disc.RoomOnDisc();
    return !room || static_cast<qint64>(bytes) <= *room;
}

}  // namespace

template <class T>
void DriveLook(FilmLook<T> const& look, RenderParameters<T> const& params, Image<T>& block,
               ProgressUpdateSink& sink, std::size_t workingBytesAtMost,
               std::optional<MemoryRoom> room) {
    params.abortTester->TestThrow();
    std::size_t const most =
        workingBytesAtMost ? workingBytesAtMost : WorkingBytesAtMost(params.scaledLayerRect);
    IntRect const& b = block.Bounds();
    BlockPlan plan;
    // The render's pixels take the machine's memory as the pieces write them.
    std::size_t const output = OutputBytesLeft(params, block);
    // What the plan takes from the room: its work, and its threads beyond the
    // first.
    auto const takes = [&] { return plan.bytes + plan.threadBytes; };
    std::vector<std::size_t> const none;
    auto const threadBytes = [&]() -> std::vector<std::size_t> const& {
        return room ? room->threadBytes : none;
    };
    auto const fit = [&](MeasureRoom const& measure) {
        if (measure) room = measure();
        plan = PlanBlock(look, params, b, most, kNoCeiling, true, threadBytes());
        if (room && takes() > room->bytes) {
            // The buffers kept for reuse go first, the others' too.
            if (measure) {
                host_trim_every_owner();
                room = measure();
                plan = PlanBlock(look, params, b, most, kNoCeiling, true, threadBytes());
            }
            if (room && takes() > room->bytes) {
                plan = PlanBlock(look, params, b, most, room->bytes, true, threadBytes());
                if (!plan.fits)
                    throw RenderRefusedException(MemoryRefusalText(takes(), *room, output));
                // Where the disc cannot take the planes memory does not
                // hold, the block is cut instead, as slow as that is; the
                // disc's words stand only where no cut fits.
                if (plan.stored && plan.discBytes > 0 && !DiscTakes(plan.discBytes)) {
                    BlockPlan const cut =
                        PlanBlock(look, params, b, most, room->bytes, false, threadBytes());
                    if (cut.fits) plan = cut;
                }
            }
        }
        return room ? takes() : 0;
    };
    // Measured here where no set-up stage did: what the block takes is
    // reserved until it ends.
    MemoryLedger::Reservation const reserved =
        room ? MemoryLedger::Reservation() : SettleInTheLedger(params, output, fit);
    if (room) fit(nullptr);
    if (params.outputOverSource && plan.readsNeighbours) {
        throw std::logic_error("A look that reads neighbours was to render over its photo.");
    }
    // The disc room for the planes of a store that memory does not hold is
    // taken before the first pixel and held to the block's end, so that the
    // pictures and scratch files of this and other renders leave it.
    std::unique_ptr<LayerPictureStore> disc;
    std::unique_ptr<LayerPictureStore::Plan> discTaken;
    if (plan.stored && plan.discBytes > 0) {
        disc = std::make_unique<LayerPictureStore>();
        // The least the block holds cut as far as its work allows, in memory
        // alone.
        auto const withoutTheDisc = [&]() -> WithoutTheDisc {
            if (!room) return {};
            BlockPlan const cut = PlanBlock(look, params, b, most, 0, false, threadBytes());
            return MemoryNeedText(cut.bytes + cut.threadBytes, *room, output);
        };
        QString const cannotWrite = disc->CannotWrite();
        if (!cannotWrite.isEmpty()) {
            throw RenderFailure(
                StoredWorkingFailedText(disc->Folder(), cannotWrite, withoutTheDisc()));
        }
        qint64 const needed = static_cast<qint64>(plan.discBytes);
        if (std::optional<qint64> const onDisc = disc->RoomOnDisc(); onDisc && needed > *onDisc) {
            throw RenderFailure(
                StoredWorkingDiscShortText(disc->Folder(), needed, *onDisc, withoutTheDisc()));
        }
        discTaken = std::make_unique<LayerPictureStore::Plan>(*disc, needed);
    }
    // The planes lie in the file that holds the plan's room, so that the
    // disc holds them once.
    platform::ScratchFile* const planesFile = discTaken ? &discTaken->File() : nullptr;
    LookSpans const spans = look.Spans();
    double const count = static_cast<double>(plan.pieces.size());
    // The pool starts no more threads for the block than its plan counts,
    // however its steps nest.
    Executor::ThreadsAtMost const bound(plan.threads);
    try {
        for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
            Image<T> piece(block, plan.pieces[i]);
            PieceProgress const progress{&sink, static_cast<double>(i), count};
            bool const last = i + 1 == plan.pieces.size();
            PieceDriver<T>(look, spans, params, plan, progress, piece, last && plan.bytes > most,
                           planesFile)
                .Render();
        }
    } catch (platform::ScratchFileFailure const& failure) {
        throw RenderFailure(StoredWorkingFailedText(failure.folder, failure.reason));
    }
}

template void DriveLook(FilmLook<unsigned char> const&, RenderParameters<unsigned char> const&,
                        Image<unsigned char>&, ProgressUpdateSink&, std::size_t,
                        std::optional<MemoryRoom>);
template void DriveLook(FilmLook<unsigned short> const&, RenderParameters<unsigned short> const&,
                        Image<unsigned short>&, ProgressUpdateSink&, std::size_t,
                        std::optional<MemoryRoom>);
template void DriveLook(FilmLook<float> const&, RenderParameters<float> const&, Image<float>&,
                        ProgressUpdateSink&, std::size_t, std::optional<MemoryRoom>);
