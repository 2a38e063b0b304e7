#include "pipelines/BlackAndWhiteMainRenderStageTask.h"

#include <stdexcept>

#include "framework/RenderContext.h"
#include "imaging/ImageMasking.h"
#include "imaging/ParallelFor.h"
#include "pipelines/BlackAndWhiteMainRenderStage.h"
#include "pipelines/FilmWorkingImage.h"
#include "pipelines/OperationCalls.h"

namespace {

using OperationCalls::NoProgress;
using OperationCalls::OneCall;

}  // namespace

template <class T>
BlackAndWhiteLook<T> const& BlackAndWhiteMainRenderStageTask<T>::Look() {
    auto const make = [this] {
        return BlackAndWhiteLook<T>::Make(*this->parameters, this->tileImage->organization);
    };
    return static_cast<BlackAndWhiteState<T>&>(*this->parameters->context->state).look.Get(make);
}

template <class T>
void BlackAndWhiteMainRenderStageTask<T>::Process() {
    if (!this->tileImage) return;
    BlackAndWhiteLook<T> const& look = Look();
    using BlackAndWhite = BlackAndWhiteLook<T>;
    using Span = typename BlackAndWhite::Span;
    std::vector<typename BlackAndWhite::Step> const& steps = look.steps;
    RenderParameters<T> params = *this->parameters;
    params.threads = threads;
    Image<T>& tile = *this->tileImage;
    Image<T> const& input = *params.input;
    IntRect const& block = tile.Bounds();

    NoProgress none;
    ProgressUpdateSink* const sink = this->progress ? this->progress.get() : &none;
    auto const span = [&](Span s) {
        return ProgressRange(sink, BlackAndWhite::kSpans[s][0], BlackAndWhite::kSpans[s][1]);
    };
    auto const done = [&](Span s) { span(s).Update(1.0); };
    // The spans of the steps in [from, to) that report when they end.
    auto const doneUpTo = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (steps[i].share) done(*steps[i].share);
        }
    };
    AbortTester const& abort = *params.abortTester;
    // A band's steps report no progress of their own.
    OperationRun const silent = OneCall(abort, none, threads);
    int const margin = BlackAndWhiteMainRenderStage<T>::Margin(params);
    IntRect workingRect = FilmWorkingImage::WorkingRect(block, margin, params);
    bool const working = !workingRect.IsEmpty();
    // The step that reads neighbours (the blurs) when it acts; every other
    // step works pixel by pixel. Without it the margin serves nothing, and
    // every step runs in one pass over the block's bands.
    std::size_t blur = 0;
    while (blur < steps.size() &&
           !(steps[blur].operation->ReadsNeighbours() && steps[blur].operation->Acts())) {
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
            if (steps[i].operation->Acts()) steps[i].operation->Apply(rows, silent);
        }
    };
    PixelOrganization const gray(kColorSpaceGray, 1, tile.organization.hasAlpha, 1, 1);
    // The steps before the blur, on bands of rows of the gray image.
    auto const toGray = [&](Image<float>& rows) {
        look.gray.Apply(input, rows, silent);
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
                look.ink.Apply(rows, part, silent);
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
        look.dust.Apply(part, silent);
        if (params.mask) ZkImageUtils::Mask<T>(band, input, *params.mask, part);
    };

    if (blurs && working) {
        Image<float> work(gray, workingRect);
        ForEachRowBand(workingRect, threads, [&](IntRect const& band) {
            abort.TestThrow();
            Image<float> rows(work, band);
            toGray(rows);
        });
        done(BlackAndWhite::kGray);
        doneUpTo(0, blur);
        typename BlackAndWhite::Step const& step = steps[blur];
        step.operation->Apply(
            work, {abort, [&](int part) { return span(step.parts[part]); }, threads, block});
        ForEachRowBand(block, threads, [&](IntRect const& band) { finish(band, &work); });
        doneUpTo(afterBlur, steps.size());
        done(BlackAndWhite::kInk);
    } else {
        ForEachRowBand(block, threads, [&](IntRect const& band) { finish(band, nullptr); });
        if (working) {
            done(BlackAndWhite::kGray);
            doneUpTo(0, steps.size());
            done(BlackAndWhite::kInk);
        }
    }
    done(BlackAndWhite::kDust);
}

template class BlackAndWhiteMainRenderStageTask<unsigned char>;
template class BlackAndWhiteMainRenderStageTask<unsigned short>;
template class BlackAndWhiteMainRenderStageTask<float>;
