#include "preview/PreviewTile.h"

#include <algorithm>
#include <new>

#include "framework/Filter.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/RenderPipeline.h"
#include "framework/RenderStageTaskProgress.h"
#include "framework/RenderThreads.h"
#include "imaging/ImageCopying.h"
#include "imaging/NumericHelpers.h"
#include "imaging/RenderException.h"
#include "imaging/TaskResult.h"
#include "preview/LiveHost.h"
#include "preview/OnlyOnce.h"
#include "preview/PreviewStageRun.h"

namespace {

Filter& LiveFilter() {
    if (!pGenFilter || !pGenFilter->filter) throw RenderException();
    return *pGenFilter->filter;
}

// The tile pixel at the selection's top-left corner, or the whole target when
// that lies outside it.
IntRect OnePixelOf(IntRect const& selection, double ratioX, double ratioY, IntRect const& target) {
    int const left = selection.left / std::max(1, static_cast<int>(ratioX));
    int const top = selection.top / std::max(1, static_cast<int>(ratioY));
    IntRect pixel(left, top, left + 1, top + 1);
    pixel.Intersect(target);
    return pixel.IsEmpty() ? target : pixel;
}

}  // namespace

PreviewTile::PreviewTile(double divisor) : divisor(divisor) {
    connect(&stageWatcher, &QFutureWatcher<ZkResult>::finished, this, &PreviewTile::advanceStage);
    connect(&stageWatcher, &QFutureWatcher<ZkResult>::canceled, this,
            &PreviewTile::OnFutureCanceled);
}

PreviewTile::~PreviewTile() {
    // The stage's tasks read this tile's parameters and images and report
    // through its future; its run lets go of them under the stages' lock.
    abortTester.Set(1);
    stageFuture.cancel();
    stageFuture.waitForFinished();
    PreviewStageRun::Synchronize();
}

Vector2<int> PreviewTile::CalculatePreviewSize(double zoom, double divisor) {
    IntRect const layer = RequiredLiveHost().GetLayerArea();
    int const d = zoom >= 2.0 ? 1 : static_cast<int>(divisor);
    int w = RoundHalfUp(layer.Width() * zoom);
    int h = RoundHalfUp(layer.Height() * zoom);
    w = std::max(1, (w / d) * d);
    h = std::max(1, (h / d) * d);
    return {w, h};
}

void PreviewTile::SetGeometryParameters(QRectF visible, QRectF render, Vector2<int> size,
                                        double newZoom) {
    ++generation;
    visibleRect = visible;
    renderRect = render;
    previewSize = size;
    zoom = newZoom;
    SetTargetPreviewSize(previewSize, zoom);
    sourceStale = true;
    resultStale = true;
    CancelStage();
}

void PreviewTile::SetTargetPreviewSize(Vector2<int> const& size, double newZoom) {
    IntRect const layer = RequiredLiveHost().GetLayerArea();
    int const d = static_cast<int>(divisor);
    if (newZoom < 2.0 && d != 1) {
        targetArea = IntRect(0, 0, std::max(1, size.x / d), std::max(1, size.y / d));
    } else if (newZoom > 1.0) {
        targetArea = IntRect(0, 0, layer.Width(), layer.Height());
    } else {
        targetArea = IntRect(0, 0, std::max(1, size.x), std::max(1, size.y));
    }
    previewArea = IntRect(0, 0, std::max(1, size.x), std::max(1, size.y));
}

void PreviewTile::CancelStage() {
    if (stageWatcher.isRunning()) {
        abortTester.Set(1);
        stageWatcher.cancel();
    }
}

bool PreviewTile::Cancel() {
    if (!stageWatcher.isRunning()) return true;
    CancelStage();
    return false;
}

bool PreviewTile::isRunning() const {
    return running || stageWatcher.isRunning();
}

void PreviewTile::CancelFromError() {
    stageWatcher.cancel();
    if (!stageWatcher.isRunning()) running = false;
}

bool PreviewTile::StartProcessing() {
    IHostAdapter& host = RequiredLiveHost();
    IntRect layer = host.GetLayerArea();
    double const ratioY = std::max(1.0, double(layer.Height()) / targetArea.Height());
    double const ratioX = std::max(1.0, double(layer.Width()) / targetArea.Width());
    if (stageWatcher.isRunning()) {
        CancelStage();
        return false;
    }
    // The tasks of earlier renders, of this tile or the other, have ended.
    PreviewStageRun::Synchronize();
    IntRect const selection = host.GetSelectionBoundingBox();
    parameterCopy = pGenFilter->currentParameters;
    abortTester.Set(0);

    layer = host.GetLayerArea();
    double const sx = double(previewArea.Width()) / layer.Width();
    double const sy = double(previewArea.Height()) / layer.Height();
    int const m = (sx >= 2.0 || sy >= 2.0) ? 1 : 3;
    bool const enlarged = sx > 1.0 && sy > 1.0;
    int const d = static_cast<int>(divisor);
    IntRect const q(RoundHalfUp(selection.left * sx) / m, RoundHalfUp(selection.top * sy) / m,
                    RoundHalfUp(selection.right * sx) / m, RoundHalfUp(selection.bottom * sy) / m);
    IntRect scaledSelection = q;
    if (d == 1 && enlarged) {
        scaledSelection = IntRect(RoundHalfUp(q.left * m / sx), RoundHalfUp(q.top * m / sy),
                                  RoundHalfUp(q.right * m / sx), RoundHalfUp(q.bottom * m / sy));
    } else if (d == 1) {
        scaledSelection = IntRect(q.left * m, q.top * m, q.right * m, q.bottom * m);
    }
    scaledSelection.Intersect(targetArea);
    // A selection narrower than a low-resolution pixel would vanish and the
    // stages would get no output at all: it keeps one pixel instead.
    if (scaledSelection.IsEmpty() && !selection.IsEmpty()) {
        scaledSelection = OnePixelOf(selection, ratioX, ratioY, targetArea);
    }

    if (host.MaskExists()) {
        if (!maskImage) {
            maskImage =
                std::make_shared<SingleChannelImage<unsigned char>>(host.GetSelectionBoundingBox());
            ThrowIfFailed(host.ReadMaskPixels(maskImage->Bounds(), maskImage->buffer));
        }
        if (!scaledMaskImage || !(scaledMaskImage->Bounds() == scaledSelection)) {
            if (scaledSelection.IsEmpty()) {
                scaledSelection = OnePixelOf(selection, ratioX, ratioY, targetArea);
            }
            scaledMaskImage = std::make_shared<SingleChannelImage<unsigned char>>(scaledSelection);
            ThrowIfFailed(host.ReadScaledMaskPixels(
                *scaledMaskImage, Vector2<int>(targetArea.Width(), targetArea.Height())));
        }
    }

    RenderPipeline<unsigned char>& pipeline = LiveFilter().Get8BitRenderPipeline();
    // The last render has ended: what it read serves the tiles and renders after it.
    if (context && contextPipeline == &pipeline) pipeline.KeepState(context->state);
    context = std::make_unique<RenderContext>(pipeline.StateForNewRender());
    contextPipeline = &pipeline;
    RenderParameters<unsigned char>& rp = renderParameters;
    // The render's record; the tile's images stay for the memory they hold.
    static_cast<RenderRecord<unsigned char>&>(rp) = {
        .layerRect = host.GetLayerArea(),
        .selectionRect = host.GetSelectionBoundingBox(),
        .documentRect = host.GetDocumentArea(),
        .scaledLayerRect = targetArea,
        .scaledSelectionRect = scaledSelection,
        .mask = scaledMaskImage.get(),
        .unscaledMask = maskImage.get(),
        .parameters = &parameterCopy,
        .abortTester = &abortTester,
        .context = context.get(),
        .downscale = std::max(1.0, std::max(ratioX, ratioY)),
        .autoSelecting = host.AutoSelecting(),
        .isPreview = true,
        .renderMode = d < 2 ? 2 : 1,
        .seed = host.GetRandomSeed(host.GetCurrentFile()),
        .applyingInNewLayer = host.ApplyingInNewLayer(),
        .blockCount = 1,
        .threads = RenderThreads(true)};
    rp.blockIndex = 0;
    pipeline.SetupPipeline(&rp);
    stages.Begin(pipeline.stages, &rp);
    stageProgress = {};
    nextStage = 0;
    running = true;
    errorReported = false;
    startGeneration = generation;
    advanceStage();
    return true;
}

void PreviewTile::advanceStage() {
    // This runs as a slot of the stage watcher: nothing may leave it.
    try {
        AdvanceStageUnguarded();
    } catch (RenderAbortException const&) {
        running = false;
        nextStage = stages.Count();
    } catch (std::bad_alloc const&) {
        running = false;
        nextStage = stages.Count();
        ReportError(kZkOutOfMemory);
    } catch (...) {
        running = false;
        nextStage = stages.Count();
        ReportError(kZkFailed);
    }
}

void PreviewTile::AdvanceStageUnguarded() {
    for (;;) {
        if (nextStage == stages.Count()) {
            FinishRender();
            return;
        }
        if (StartStageOrSkip()) return;
    }
}

bool PreviewTile::StartStageOrSkip() {
    PreviewStageRun::Synchronize();
    // A source that was never read for this geometry (its read was skipped)
    // would render the old picture into the new place.
    if (!sourceImage || sourceStale || generation != startGeneration) {
        stageWatcher.cancel();
        running = false;
        nextStage = stages.Count();
        emit forcePipelineRerun();
        return true;
    }
    RenderStage<unsigned char>& stage = stages.Stage(nextStage);
    RenderParameters<unsigned char>& rp = renderParameters;
    IntRect const inputRect = stages.InputArea(nextStage, sourceImage->Bounds());
    if (!inputRect.IsEmpty()) {
        // A read the guard refused leaves the stage the previous pixels.
        stages.ReadInput(inputRect, [this](auto& copy, IntRect const& area) {
            return ReadStageInput(copy, area);
        });
        rp.input = stages.Input();
    }
    IntRect outRect;
    LiveFilter().OutputAreaDesired(rp.scaledSelectionRect, parameterCopy, outRect);
    outRect.Intersect(sourceImage->Bounds());
    AllocateImageIfNecessary(rp.output, sourceImage->organization, outRect);

    // Nothing to write: the stage has no work (its tasks would find no output).
    if (!rp.output) {
        stageTasks.clear();
        stageProgress = stages.Progress(nextStage);
        stageFuture = QtFuture::makeReadyFuture(kZkSuccess);
        ++nextStage;
        return false;
    }
    stageTasks = stage.DivideIntoTasks(rp.threads, &rp);
    for (auto const& task : stageTasks)
        task->SetProgress(std::make_shared<RenderStageTaskProgress>());
    stageProgress = stages.Progress(nextStage);

    stageFuture = PreviewStageRun::Start(stageTasks);
    stageWatcher.setFuture(stageFuture);
    ++nextStage;
    return true;
}

ZkResult PreviewTile::ReadStageInput(std::shared_ptr<Image<unsigned char>>& copy,
                                     IntRect const& area) {
    AllocateImageIfNecessary(copy, sourceImage->organization, area);
    if (area == sourceImage->Bounds()) {
        ZkImageUtils::CopyRegion<unsigned char>(*sourceImage, *copy, area);
        return kZkSuccess;
    }
    OnlyOnce guard;
    // The read cannot nest: a busy guard leaves the copy's previous pixels,
    // which serve no later stage.
    if (!guard.IsFirst()) return kZkAborted;
    ThrowIfFailed(RequiredLiveHost().ReadScaledInputPixels(*copy, stages.SourceSize(),
                                                           IHostAdapter::kHostInterpolatePreview));
    return kZkSuccess;
}

void PreviewTile::FinishRender() {
    PreviewStageRun::Synchronize();
    running = false;
    if (stageFuture.isCanceled()) return;
    if (stageFuture.isFinished() && stageFuture.resultCount() > 0) {
        ZkResult const result = stageFuture.result();
        if (result == kZkOutOfMemory || result == kZkFailed) {
            ReportError(result);
            return;
        }
    }
    if (generation != startGeneration || !sourceImage) return;

    RenderParameters<unsigned char>& rp = renderParameters;
    AllocateImageIfNecessary(resultImage, sourceImage->organization, sourceImage->Bounds());
    if (!rp.output || !(rp.output->Bounds() == sourceImage->Bounds())) {
        ZkImageUtils::CopyRegion<unsigned char>(*sourceImage, *resultImage, resultImage->Bounds());
    }
    if (rp.output) {
        ZkImageUtils::CopyRegion<unsigned char>(*rp.output, *resultImage, resultImage->Bounds());
    }
    GetPixmapForDisplay(resultImage, resultPixmap, pixmapRect);
    resultStale = false;
    emit processDone();
}

void PreviewTile::ReportError(ZkResult result) {
    if (errorReported) return;
    errorReported = true;
    emit renderingError(PreviewErrorException(result));
}

void PreviewTile::OnFutureCanceled() {
    running = false;
    nextStage = stages.Count();
}

double PreviewTile::Progress() const {
    double slowest = 1.0;
    for (auto const& task : stageTasks) {
        auto const progress = std::dynamic_pointer_cast<RenderStageTaskProgress>(task->Progress());
        if (progress) slowest = std::min(slowest, progress->Fraction());
    }
    return stageProgress.At(slowest);
}
