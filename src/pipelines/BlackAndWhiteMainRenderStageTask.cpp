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
    ForEachRowBand(block, threads,
                   [&](IntRect const& band) { tile.buffer.CopyFrom(band, input.buffer); });

    NoProgress none;
    ProgressUpdateSink* const sink = this->progress ? this->progress.get() : &none;
    auto range = [&](Step step) { return ProgressRange(sink, kSpans[step][0], kSpans[step][1]); };
    // A step that works pixel by pixel runs on bands of the area's rows in
    // parallel, and reports its span done when every band is.
    auto banded = [&](IntRect const& area, Step step, auto const& run) {
        ForEachRowBand(area, threads, [&](IntRect const& band) {
            ProgressRange silent(&none, 0.0, 1.0);
            run(band, silent);
        });
        range(step).Update(1.0);
    };
    int const margin = BlackAndWhiteMainRenderStage<T>::Margin(params);
    IntRect const workingRect = FilmWorkingImage::WorkingRect(block, margin, params);
    if (!workingRect.IsEmpty()) {
        PixelOrganization const gray(kColorSpaceGray, 1, tile.organization.hasAlpha, 1, 1);
        Image<float> work(gray, workingRect);
        banded(workingRect, kGray, [&](IntRect const& band, ProgressRange& silent) {
            Image<float> part(work, band);
            ConvertToGray(&params, silent, part);
        });
        banded(workingRect, kVignette, [&](IntRect const& band, ProgressRange& silent) {
            Image<float> part(work, band);
            Vignette<T>(&params, silent, part);
        });
        banded(workingRect, kCurve, [&](IntRect const& band, ProgressRange& silent) {
            Image<float> part(work, band);
            ApplyCurve(&params, silent, part);
        });
        ProgressRange blur = range(kBlur);
        ProgressRange sharpen = range(kSharpen);
        BlurAndSharpen<T>(&params, blur, sharpen, work, false);
        // Only the block's pixels are toned into it: the margin serves nothing more.
        IntRect const area = workingRect.Intersection(block);
        banded(area, kGrain, [&](IntRect const& band, ProgressRange& silent) {
            Image<float> part(work, band);
            if (gray.hasAlpha) ClampGray(part);
            ApplyGrain(&params, silent, part);
        });
        banded(area, kInk, [&](IntRect const& band, ProgressRange& silent) {
            Image<float> const part(work, band);
            Image<T> tilePart(tile, band);
            ApplyInkColor(&params, silent, part, tilePart);
        });
    }
    banded(block, kDust, [&](IntRect const& band, ProgressRange& silent) {
        Image<T> part(tile, band);
        DustAndScratches<T>(&params, silent, part);
        if (params.mask) ZkImageUtils::Mask<T>(band, input, *params.mask, part);
    });
}

template class BlackAndWhiteMainRenderStageTask<unsigned char>;
template class BlackAndWhiteMainRenderStageTask<unsigned short>;
template class BlackAndWhiteMainRenderStageTask<float>;
