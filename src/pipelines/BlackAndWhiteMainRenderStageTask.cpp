#include "pipelines/BlackAndWhiteMainRenderStageTask.h"

#include "effects/BlurAndSharpen.h"
#include "effects/DustAndScratches.h"
#include "effects/Vignette.h"
#include "imaging/ImageMasking.h"
#include "imaging/ParallelFor.h"
#include "pipelines/BlackAndWhiteMainRenderStage.h"
#include "pipelines/FilmWorkingImage.h"

namespace {

// Stands in for a task that was given no progress sink, and for the bands
// of a step, whose progress the task reports when the step ends.
class NoProgress : public ProgressUpdateSink {
public:
    void Update(double) override {}
};

// Where each step reports within the task's progress; the gaps after the
// vignette and the tone curve stay unreported.
enum Step { kGray, kVignette, kCurve, kBlur, kSharpen, kGrain, kInk, kDust, kStepCount };
constexpr double kSpans[kStepCount][2] = {{0.0, 0.075}, {0.075, 0.15}, {0.2, 0.3}, {0.35, 0.4},
                                          {0.4, 0.6},   {0.6, 0.8},    {0.8, 0.9}, {0.9, 1.0}};

// Gray values of a working image with alpha are brought into 0..1 before the
// grain; alpha stays as it is.
void ClampGray(Image<float>& work) {
    IntRect const& b = work.Bounds();
    int const gray = work.organization.ColorIndex(0);
    for (int y = b.top; y < b.bottom; ++y) {
        float* p = work.At(b.left, y) + gray;
        for (int x = b.left; x < b.right; ++x, p += work.pixelStep) {
            *p = *p < 0.0f ? 0.0f : (*p < 1.0f ? *p : 1.0f);
        }
    }
}

}  // namespace

template <class T>
void BlackAndWhiteMainRenderStageTask<T>::Process() {
    if (!this->tileImage) return;
    RenderParameters<T> params = *this->parameters;
    params.threads = threads;
    Image<T>& tile = *this->tileImage;
    Image<T> const& input = *params.input;
    IntRect const& block = tile.Bounds();

    NoProgress none;
    ProgressUpdateSink* const sink = this->progress ? this->progress.get() : &none;
    auto done = [&](Step step) {
        ProgressRange(sink, kSpans[step][0], kSpans[step][1]).Update(1.0);
    };
    AbortTester const& abort = *params.abortTester;
    int const margin = BlackAndWhiteMainRenderStage<T>::Margin(params);
    IntRect workingRect = FilmWorkingImage::WorkingRect(block, margin, params);
    bool const working = !workingRect.IsEmpty();
    // Without a blur the margin serves nothing, and every step runs in one
    // pass over the block's bands.
    bool const blurs = BlurAndSharpenActs(*params.parameters);
    if (!blurs) workingRect.Intersect(block);
    PixelOrganization const gray(kColorSpaceGray, 1, tile.organization.hasAlpha, 1, 1);
    // The steps before the blur, on bands of rows of the gray image; a band
    // reports no progress of its own.
    auto const toGray = [&](Image<float>& rows) {
        ProgressRange silent(&none, 0.0, 1.0);
        ConvertToGray(&params, silent, rows);
        Vignette<T>(&params, silent, rows);
        ApplyCurve(&params, silent, rows);
    };
    // The block's band: copied from the input, the gray of its working pixels
    // grained and toned into it, then dust and scratches and the selection.
    auto const finish = [&](IntRect const& band, Image<float>* work) {
        abort.TestThrow();
        tile.buffer.CopyFrom(band, input.buffer);
        Image<T> part(tile, band);
        IntRect const area = band.Intersection(workingRect);
        if (!area.IsEmpty()) {
            auto const tone = [&](Image<float>& rows) {
                ProgressRange silent(&none, 0.0, 1.0);
                if (gray.hasAlpha) ClampGray(rows);
                ApplyGrain(&params, silent, rows);
                ApplyInkColor(&params, silent, rows, part);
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
        DustAndScratches<T>(&params, ProgressRange(&none, 0.0, 1.0), part);
        if (params.mask) ZkImageUtils::Mask<T>(band, input, *params.mask, part);
    };

    if (blurs && working) {
        Image<float> work(gray, workingRect);
        ForEachRowBand(workingRect, threads, [&](IntRect const& band) {
            abort.TestThrow();
            Image<float> rows(work, band);
            toGray(rows);
        });
        for (Step step : {kGray, kVignette, kCurve}) done(step);
        ProgressRange blur(sink, kSpans[kBlur][0], kSpans[kBlur][1]);
        ProgressRange sharpen(sink, kSpans[kSharpen][0], kSpans[kSharpen][1]);
        BlurAndSharpen<T>(&params, blur, sharpen, work, false);
        ForEachRowBand(block, threads, [&](IntRect const& band) { finish(band, &work); });
        for (Step step : {kGrain, kInk}) done(step);
    } else {
        ForEachRowBand(block, threads, [&](IntRect const& band) { finish(band, nullptr); });
        if (working) {
            for (Step step : {kGray, kVignette, kCurve, kGrain, kInk}) done(step);
        }
    }
    done(kDust);
}

template class BlackAndWhiteMainRenderStageTask<unsigned char>;
template class BlackAndWhiteMainRenderStageTask<unsigned short>;
template class BlackAndWhiteMainRenderStageTask<float>;
