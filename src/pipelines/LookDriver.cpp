#include "pipelines/LookDriver.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "imaging/BandsProgress.h"
#include "imaging/HostMemory.h"
#include "imaging/ImageCopying.h"
#include "imaging/ImageMasking.h"
#include "imaging/ParallelFor.h"
#include "pipelines/BlockPlan.h"
#include "pipelines/OperationCalls.h"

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

// The parts of the progress that no step reports as it works: making the
// working image, and the steps that do not read neighbours, worked in bands
// of rows. Each is passed once, in its order, each span landing where
// `ranges` puts it: either reported done at once, or handed to the bands that
// work it, which move the progress over it as each is done.
class PassedParts {
public:
    PassedParts(LookSpans const& spans, std::vector<FilmStep> const& steps, SpanRanges ranges)
        : spans(spans), steps(steps), ranges(std::move(ranges)) {}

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
    std::size_t next = 0;
    bool filled = false;
};

// One buffer of every working channel for a row group of a band, which
// serves each group of the band in turn.
class GroupRows {
public:
    GroupRows(PixelOrganization const& layout, IntRect const& band)
        : layout(layout),
          buffer(layout, IntRect(band.left, band.top, band.right,
                                 std::min(band.bottom, band.top + kGroupRows))) {}

    Image<float> Over(IntRect const& group) {
        return Image<float>(layout, ZkImageBuffer(buffer.Data(), buffer.buffer.rowBytes, group,
                                                  sizeof(float), layout.totalChannels));
    }

private:
    PixelOrganization const layout;
    Image<float> buffer;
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
                bool makesRoom);

    void Render();

private:
    // No acting step reads neighbours, or the piece has no working pixels:
    // each band of the piece from the source, its working pixels made a few
    // rows at a time, worked through every step and blended in; the piece's
    // progress moves group by group.
    void InRowGroups() const;
    void OnWholeImage();
    void ChannelAtATime();

    // The working pixels of rows: from the source, through the steps before
    // the first that reads neighbours.
    void Prepare(Image<float>& rows) const;
    // One pass of acting steps [from, to) over the working image in bands of
    // rows, each row group done moving `pass` on; from 0, the pass that
    // fills it.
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
    // working image of every channel, through the last steps and blended in,
    // the progress moving on from `from` group by group.
    void FinishFromWorking(Image<float>& working, double from) const;
    // The piece's band from the source a row group at a time, its working
    // pixels blended in by blend(area, pixels), then the touch-up; each group
    // done moves `finishing` on, so that the progress moves within a band
    // however few bands there are.
    template <class Blend>
    void Finish(IntRect const& band, Blend const& blend, BandsProgress& finishing) const;
    // Dust and scratches, then the selection, on a row group of the piece.
    void TouchUp(IntRect const& band, Image<T>& pixels) const;
    // The piece's pixels are about to be written, which may take them into
    // memory for the first time: the buffers freed by the steps before, kept
    // for the next ones, go where they would take the process above its peak.
    // Only for the last piece of a block that holds more than its budget:
    // elsewhere the next piece takes those buffers at no cost, and a look
    // within its budget stays within its bytes a pixel beside them.
    void MakeRoomForOutput() const;

    // Calls work(band) for bands of whole rows that together cover rect, on
    // the threads, as ForEachRowBand does, the acting steps [from, to)
    // working there. Where one of them takes its rows in order
    // (RowsInOrder), rect is worked a stripe of rows at a time from the
    // top: the stripe's rows over `columns` are told to those steps
    // (NextRows) before its bands run, and the end of the pass after the
    // last.
    template <class Work>
    void Bands(IntRect const& rect, IntRect const& columns, std::size_t from, std::size_t to,
               Work const& work, int bandsPerThread = kRowBandsPerThread) const;

    // The rows of area a few at a time, so that a cancel is seen soon; the
    // same in one buffer of every channel that serves the whole band; and
    // fine bands of rows over the threads, which start at no cost.
    template <class Work>
    void EachGroupOf(IntRect const& area, Work const& work) const;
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
    // before the first that reads them.
    std::size_t pieceOnly;
    std::size_t firstNeighbour = 0;
    bool const makesRoom;
};

template <class T>
PieceDriver<T>::PieceDriver(FilmLook<T> const& look, LookSpans const& spans,
                            RenderParameters<T> const& params, BlockPlan const& plan,
                            PieceProgress const& progress, Image<T>& output, bool makesRoom)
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
      threads(params.threads),
      layout(look.working->Layout(output.organization)),
      quiet([this](ProgressSpan const&) { return ProgressRange(&none, 0.0, 1.0); }),
      silent(abort, [this](int) { return ProgressRange(&none, 0.0, 1.0); }),
      acting(ActingSteps(look, layout)),
      workingRect(WorkingArea(look, params, piece)),
      pieceOnly(acting.size()),
      makesRoom(makesRoom) {
    while (pieceOnly > 0 && !ReadsNeighbours(pieceOnly - 1)) --pieceOnly;
    while (firstNeighbour < pieceOnly && !ReadsNeighbours(firstNeighbour)) ++firstNeighbour;
    if (pieceOnly == 0) {
        workingRect.Intersect(piece);
        if (acting.empty() && look.working->ReturnsUnchanged()) workingRect = IntRect();
    }
}

template <class T>
void PieceDriver<T>::Render() {
    if (pieceOnly == 0 || workingRect.IsEmpty()) {
        InRowGroups();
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
    BandsProgress finishing(&all, 0.0, 1.0, piece.Height());
    Bands(piece, piece.Intersection(workingRect), 0, acting.size(), [&](IntRect const& band) {
        GroupRows groups(layout, band.Intersection(workingRect));
        Finish(
            band,
            [&](IntRect const& area, Image<T>& pixels) {
                Image<float> rows = groups.Over(area);
                Prepare(rows);
                Run(firstNeighbour, acting.size(), rows);
                look.working->Blend(rows, pixels, silent);
            },
            finishing);
    });
}

template <class T>
void PieceDriver<T>::OnWholeImage() {
    Image<float> working(layout, workingRect);
    SpanRanges const ranges = [this](ProgressSpan const& span) { return progress.Range(span); };
    PassedParts passed(spans, steps, ranges);
    // Each run of steps that work pixel by pixel is one pass, the first
    // filling the working image.
    std::size_t from = 0;
    for (std::size_t a = 0; a < pieceOnly; ++a) {
        if (!ReadsNeighbours(a)) continue;
        if (from == 0 || a > from) {
            ProgressRange pass = passed.InBands(acting[a]);
            PixelPass(working, from, a, pass);
        }
        passed.Before(acting[a]);
        Apply(a, ranges, working);
        from = a + 1;
    }
    FinishFromWorking(working, spans.Through(acting[pieceOnly - 1] + 1));
}

template <class T>
void PieceDriver<T>::ChannelAtATime() {
    IntRect const pieceArea = piece.Intersection(workingRect);
    // Every channel of the piece's pixels, unless each channel is blended
    // into the piece as it is finished.
    std::optional<Image<float>> kept;
    if (plan.finishedByChannel) {
        MakeRoomForOutput();
        EachFineBand(piece,
                     [&](IntRect const& band) { output.buffer.CopyFrom(band, input.buffer); });
    } else {
        kept.emplace(layout, pieceArea);
    }
    Image<float> plane(PixelOrganization::SingleChannel(), workingRect);
    // Each channel makes its working pixels and works the steps up to the
    // last that reads neighbours, and the later ones where it is finished in
    // turn: its share of the progress covers all of that.
    std::size_t const channelSteps =
        plan.finishedByChannel ? steps.size() : acting[pieceOnly - 1] + 1;
    double const channelsEnd = spans.Through(channelSteps);
    int const channels = layout.totalChannels;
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
    if (!plan.finishedByChannel) {
        FinishFromWorking(*kept, channelsEnd);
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
    BandsProgress bands(&pass, 0.0, 1.0, workingRect.Height());
    Bands(workingRect, workingRect, from, to, [&](IntRect const& band) {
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
    for (std::size_t a = firstNeighbour; a < pieceOnly; ++a) {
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
    EachFineBand(piece.Intersection(workingRect), [&](IntRect const& band) {
        ZkImageUtils::CopyArbitraryChannel(Image<float>(plane, band), 0, kept, c);
    });
}

template <class T>
void PieceDriver<T>::FinishFromWorking(Image<float>& working, double from) const {
    MakeRoomForOutput();
    ProgressRange rest = progress.Range({from, 1.0});
    BandsProgress finishing(&rest, 0.0, 1.0, piece.Height());
    Bands(piece, piece.Intersection(workingRect), pieceOnly, acting.size(),
          [&](IntRect const& band) {
              Finish(
                  band,
                  [&](IntRect const& area, Image<T>& pixels) {
                      Image<float> rows(working, area);
                      Run(pieceOnly, acting.size(), rows);
                      look.working->Blend(rows, pixels, silent);
                  },
                  finishing);
          });
}

template <class T>
template <class Blend>
void PieceDriver<T>::Finish(IntRect const& band, Blend const& blend,
                            BandsProgress& finishing) const {
    EachGroupOf(band, [&](IntRect const& group) {
        output.buffer.CopyFrom(group, input.buffer);
        Image<T> pixels(output, group);
        IntRect const area = group.Intersection(workingRect);
        if (!area.IsEmpty()) blend(area, pixels);
        TouchUp(group, pixels);
        finishing.Done(group.Height());
    });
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
void PieceDriver<T>::Bands(IntRect const& rect, IntRect const& columns, std::size_t from,
                           std::size_t to, Work const& work, int bandsPerThread) const {
    std::vector<std::size_t> inOrder;
    int stripe = 0;
    for (std::size_t a = from; a < to; ++a) {
        int const rows = steps[acting[a]].operation->RowsInOrder();
        if (rows <= 0) continue;
        inOrder.push_back(a);
        stripe = stripe > 0 ? std::min(stripe, rows) : rows;
    }
    if (inOrder.empty()) {
        ForEachRowBand(rect, threads, work, bandsPerThread);
        return;
    }
    // The pass ends however it leaves, and what the steps held for it goes.
    struct PassEnd {
        PieceDriver const& driver;
        std::vector<std::size_t> const& steps;
        ~PassEnd() {
            for (std::size_t a : steps) {
                driver.steps[driver.acting[a]].operation->NextRows(
                    IntRect(), driver.StepRun(a, driver.quiet, driver.threads));
            }
        }
    } const end{*this, inOrder};
    for (int top = rect.top; top < rect.bottom; top += stripe) {
        abort.TestThrow();
        IntRect const rows(rect.left, top, rect.right, std::min(rect.bottom, top + stripe));
        for (std::size_t a : inOrder) {
            steps[acting[a]].operation->NextRows(
                IntRect(columns.left, rows.top, columns.right, rows.bottom),
                StepRun(a, quiet, threads));
        }
        // The stripe holds a few row groups: a band each thread.
        ForEachRowBand(rows, threads, work, 1);
    }
}

template <class T>
template <class Work>
void PieceDriver<T>::EachGroupOf(IntRect const& area, Work const& work) const {
    for (int top = area.top; top < area.bottom; top += kGroupRows) {
        abort.TestThrow();
        work(IntRect(area.left, top, area.right, std::min(area.bottom, top + kGroupRows)));
    }
}

template <class T>
template <class Work>
void PieceDriver<T>::EachGroup(IntRect const& band, Work const& work) const {
    GroupRows groups(layout, band);
    EachGroupOf(band, [&](IntRect const& group) {
        Image<float> rows = groups.Over(group);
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

}  // namespace

template <class T>
void DriveLook(FilmLook<T> const& look, RenderParameters<T> const& params, Image<T>& block,
               ProgressUpdateSink& sink, std::size_t workingBytesAtMost) {
    params.abortTester->TestThrow();
    std::size_t const most =
        workingBytesAtMost ? workingBytesAtMost : WorkingBytesAtMost(params.scaledLayerRect);
    BlockPlan const plan = PlanBlock(look, params, block.Bounds(), most);
    if (params.outputOverSource && plan.readsNeighbours) {
        throw std::logic_error("A look that reads neighbours was to render over its photo.");
    }
    LookSpans const spans = look.Spans();
    double const count = static_cast<double>(plan.pieces.size());
    for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
        Image<T> piece(block, plan.pieces[i]);
        PieceProgress const progress{&sink, static_cast<double>(i), count};
        bool const last = i + 1 == plan.pieces.size();
        PieceDriver<T>(look, spans, params, plan, progress, piece, last && plan.bytes > most)
            .Render();
    }
}

template void DriveLook(FilmLook<unsigned char> const&, RenderParameters<unsigned char> const&,
                        Image<unsigned char>&, ProgressUpdateSink&, std::size_t);
template void DriveLook(FilmLook<unsigned short> const&, RenderParameters<unsigned short> const&,
                        Image<unsigned short>&, ProgressUpdateSink&, std::size_t);
template void DriveLook(FilmLook<float> const&, RenderParameters<float> const&, Image<float>&,
                        ProgressUpdateSink&, std::size_t);
