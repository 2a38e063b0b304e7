#include "pipelines/BlackAndWhiteMainRenderStageTask.h"

#include <optional>
#include <stdexcept>

#include "imaging/ImageMasking.h"
#include "imaging/ParallelFor.h"
#include "pipelines/FilmLookState.h"
#include "pipelines/FilmWorkingImage.h"
#include "pipelines/OperationCalls.h"

namespace {

using OperationCalls::NoProgress;
using OperationCalls::OneCall;

}  // namespace

template <class T>
void BlackAndWhiteMainRenderStageTask<T>::Process() {
    if (!this->tileImage) return;
    FilmLook<T> const& look = LookOf(*this->parameters);
    std::vector<FilmStep> const& steps = look.steps;
    RenderParameters<T> params = *this->parameters;
    params.threads = threads;
    Image<T>& tile = *this->tileImage;
    Image<T> const& input = *params.input;
    IntRect const& block = tile.Bounds();

    NoProgress none;
    ProgressUpdateSink* const sink = this->progress ? this->progress.get() : &none;
    auto const span = [&](ProgressSpan const& s) { return ProgressRange(sink, s.from, s.to); };
    auto const done = [&](std::optional<ProgressSpan> const& s) {
        if (s) span(*s).Update(1.0);
    };
    // The spans of the steps in [from, to) that report when they end.
    auto const doneUpTo = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (steps[i].operation->ReadsNeighbours()) continue;
            for (ProgressSpan const& part : steps[i].parts) span(part).Update(1.0);
        }
    };
    AbortTester const& abort = *params.abortTester;
    // A band's steps report no progress of their own.
    OperationRun const silent = OneCall(abort, none, threads);
    PixelOrganization const gray = look.working->Layout(tile.organization);
    IntRect workingRect = FilmWorkingImage::WorkingRect(look.Reads(block), params);
    bool const working = !workingRect.IsEmpty();
    // The step that reads neighbours (the blurs) when it acts; every other
    // step works pixel by pixel. Without it the margin serves nothing, and
    // every step runs in one pass over the block's bands.
    std::size_t blur = 0;
    while (blur < steps.size() &&
           !(steps[blur].operation->ReadsNeighbours() && steps[blur].operation->Acts(gray))) {
        ++blur;
    }
    bool const blurs = blur < steps.size();
    if (params.outputOverSource && blurs) {
        throw std::logic_error("A look that reads neighbours was to render over its photo.");
    }
    if (!blurs) workingRect.Intersect(block);
    std::size_t const afterBlur = blurs ? blur + 1 : steps.size();
    auto const run = [&](std::size_t from, std::size_t to, Image<float>& rows) {
        for (std::size_t i = from; i < to; ++i) {
            if (steps[i].operation->Acts(gray)) steps[i].operation->Apply(rows, silent);
        }
    };
    // The steps before the blur, on bands of rows of the gray image.
    auto const toGray = [&](Image<float>& rows) {
        look.working->Fill(input, rows, silent);
        run(0, blur, rows);
    };
    // The block's band: copied from the input, the gray of its working pixels
    // through the steps after the blur and toned into it, then dust and
    // scratches and the selection.
    auto const finish = [&](IntRect const& band, Image<float>* work) {
        abort.TestThrow();
        tile.buffer.CopyFrom(band, input.buffer);
        Image<T> part(tile, band);
        IntRect const area = band.Intersection(workingRect);
        if (!area.IsEmpty()) {
            auto const tone = [&](Image<float>& rows) {
                run(afterBlur, steps.size(), rows);
                look.working->Blend(rows, part, silent);
            };
            if (work) {
                Image<float> rows(*work, area);
                tone(rows);
            } else {
                Image<float> rows(gray, area);
                toGray(rows);
                tone(rows);
            }
        }
        if (look.dust) look.dust->Apply(part, silent);
        if (params.mask) ZkImageUtils::Mask<T>(band, input, *params.mask, part);
    };

    if (blurs && working) {
        Image<float> work(gray, workingRect);
        ForEachRowBand(workingRect, threads, [&](IntRect const& band) {
            abort.TestThrow();
            Image<float> rows(work, band);
            toGray(rows);
        });
        done(look.filled);
        doneUpTo(0, blur);
        FilmStep const& step = steps[blur];
        step.operation->Apply(
            work, {abort, [&](int part) { return span(step.parts[part]); }, threads, block});
        ForEachRowBand(block, threads, [&](IntRect const& band) { finish(band, &work); });
        doneUpTo(afterBlur, steps.size());
        done(look.blended);
    } else {
        ForEachRowBand(block, threads, [&](IntRect const& band) { finish(band, nullptr); });
        if (working) {
            done(look.filled);
            doneUpTo(0, steps.size());
            done(look.blended);
        }
    }
    done(look.dusted);
}

template class BlackAndWhiteMainRenderStageTask<unsigned char>;
template class BlackAndWhiteMainRenderStageTask<unsigned short>;
template class BlackAndWhiteMainRenderStageTask<float>;
