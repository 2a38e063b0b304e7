#include "pipelines/BlackAndWhiteMainRenderStageTask.h"

#include "effects/BlurAndSharpen.h"
#include "effects/DustAndScratches.h"
#include "effects/Vignette.h"
#include "imaging/ImageMasking.h"
#include "pipelines/BlackAndWhiteMainRenderStage.h"
#include "pipelines/FilmWorkingImage.h"

namespace {

// Stands in for a task that was given no progress sink.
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
    RenderParameters<T>* const params = this->parameters;
    Image<T>& tile = *this->tileImage;
    Image<T> const& input = *params->input;
    tile.buffer.CopyFrom(tile.Bounds(), input.buffer);

    NoProgress none;
    ProgressUpdateSink* const sink = this->progress ? this->progress.get() : &none;
    auto range = [&](Step step) { return ProgressRange(sink, kSpans[step][0], kSpans[step][1]); };
    int const margin = BlackAndWhiteMainRenderStage<T>::Margin(*params);
    IntRect const workingRect = FilmWorkingImage::WorkingRect(tile.Bounds(), margin, *params);
    if (!workingRect.IsEmpty()) {
        PixelOrganization const gray(kColorSpaceGray, 1, tile.organization.hasAlpha, 1, 1);
        Image<float> work(gray, workingRect);
        ProgressRange toGray = range(kGray);
        ConvertToGray(params, toGray, work);
        Vignette<T>(params, range(kVignette), work);
        ProgressRange curve = range(kCurve);
        ApplyCurve(params, curve, work);
        ProgressRange blur = range(kBlur);
        ProgressRange sharpen = range(kSharpen);
        BlurAndSharpen<T>(params, blur, sharpen, work, false);
        if (gray.hasAlpha) ClampGray(work);
        ProgressRange grain = range(kGrain);
        ApplyGrain(params, grain, work);
        ProgressRange ink = range(kInk);
        ApplyInkColor(params, ink, work, tile);
    }
    DustAndScratches<T>(params, range(kDust), tile);
    if (params->mask) ZkImageUtils::Mask<T>(tile.Bounds(), input, *params->mask, tile);
}

template class BlackAndWhiteMainRenderStageTask<unsigned char>;
template class BlackAndWhiteMainRenderStageTask<unsigned short>;
template class BlackAndWhiteMainRenderStageTask<float>;
