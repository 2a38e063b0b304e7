/*
 * Renders the preview's part of the photo stage by stage without blocking the GUI thread.
 * StartProcessing scales the selection and mask, builds the render's record and makes the first
 * call to advanceStage; after that the watcher's finished() calls it once per stage, until
 * FinishRender composes the pixmap or a cancel, failure or changed source ends the render. The
 * running flag means a render is under way, stageRunning that a stage's end is still to be
 * handled. The generation counter ties a render to the geometry it began with, and the context may
 * go only when no task can still use it.
 */
#include "preview/PreviewTile.h"

#include <algorithm>
#include <optional>

#include "framework/Filter.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/RenderPipeline.h"
#include "framework/RenderRecordOf.h"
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
    // The ratio is cut to a whole number first: with ratioX 6.02 and left 305 the column is 305 /
    // 6 = 50.
    int const left = selection.left / std::max(1, static_cast<int>(ratioX));
    int const top = selection.top / std::max(1, static_cast<int>(ratioY));
    IntRect pixel(left, top, left + 1, top + 1);
    pixel.Intersect(target);
    return pixel.IsEmpty() ? target : pixel;
}

}  // namespace

PreviewTile::PreviewTile(double divisor) : divisor(divisor) {
    // One watcher serves all stages, since StartTasks only swaps its future. After a cancel both
    // slots run: OnFutureCanceled while tasks may still be working, advanceStage once they have
    // ended.
    connect(&stageWatcher, &QFutureWatcher<ZkResult>::finished, this, &PreviewTile::advanceStage);
    connect(&stageWatcher, &QFutureWatcher<ZkResult>::canceled, this,
            &PreviewTile::OnFutureCanceled);
}

PreviewTile::~PreviewTile() {
    // The stage's tasks read this tile's parameters and images and report
    // through its future; its run lets go of them under the stages' lock.
    abortTester.Set(1);
    // The flag set above stops tasks that already run at their next poll, while Cancel skips those
    // not begun. Wait must come before the members are destroyed, because the tasks hold
    // references into them.
    if (stage) {
        stage->Cancel();
        stage->Wait();
    }
    PreviewStageRun::Synchronize();
}

Vector2<int> PreviewTile::CalculatePreviewSize(double zoom, double divisor) {
    IntRect const layer = RequiredLiveHost().GetLayerArea();
    return PreviewSizeOf({layer.Width(), layer.Height()}, zoom, divisor);
}

Vector2<int> PreviewTile::PreviewSizeOf(Vector2<int> const& layer, double zoom, double divisor) {
    int const d = zoom >= 2.0 ? 1 : static_cast<int>(divisor);
    int w = RoundHalfUp(layer.x * zoom);
    int h = RoundHalfUp(layer.y * zoom);
    // Rounds down to whole blocks: a 1000 x 667 photo at zoom 0.5 is 500 x 334, which divisor 3
    // makes 498 x 333. A side shorter than one block becomes 1, not 0.
    w = std::max(1, (w / d) * d);
    h = std::max(1, (h / d) * d);
    return {w, h};
}

IntRect PreviewTile::TargetAreaOf(Vector2<int> const& size, double zoom, Vector2<int> const& layer,
                                  double divisor) {
    int const d = static_cast<int>(divisor);
    // The 498 x 333 preview gives a 166 x 111 target. Above zoom 1 a tile not reduced here renders
    // at photo size and is enlarged only for display, so zooming in adds no pixels to render.
    if (zoom < 2.0 && d != 1)
        return IntRect(0, 0, std::max(1, size.x / d), std::max(1, size.y / d));
    if (zoom > 1.0) return IntRect(0, 0, layer.x, layer.y);
    return IntRect(0, 0, std::max(1, size.x), std::max(1, size.y));
}

void PreviewTile::SetGeometryParameters(QRectF visible, QRectF render, Vector2<int> size,
                                        double newZoom) {
    // A render under way compares this with startGeneration, so it starts no further stage and
    // shows no result for the old geometry, even if the cancel below finds no stage running.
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
    targetArea = TargetAreaOf(size, newZoom, {layer.Width(), layer.Height()}, divisor);
    previewArea = IntRect(0, 0, std::max(1, size.x), std::max(1, size.y));
}

void PreviewTile::CancelStage() {
    // Both steps are needed: the flag reaches tasks already running, the watcher's cancel those
    // still queued. The flag stays set until StartProcessing clears it.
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
    // Either can hold alone: running between two stages, the watcher while the tasks of a
    // cancelled stage are still ending.
    return running || stageWatcher.isRunning();
}

void PreviewTile::CancelFromError() {
    stageWatcher.cancel();
    // With a stage still running, the flag is left for OnFutureCanceled or advanceStage to clear.
    if (!stageWatcher.isRunning()) running = false;
}

bool PreviewTile::StartProcessing() {
    IHostAdapter& host = RequiredLiveHost();
    IntRect const layer = host.GetLayerArea();
    // Photo pixels per tile pixel, never below 1: a 1000 pixel wide layer on a 166 pixel target
    // gives about 6.02.
    double const ratioY = std::max(1.0, double(layer.Height()) / targetArea.Height());
    double const ratioX = std::max(1.0, double(layer.Width()) / targetArea.Width());
    // The old tasks still use the record, the images and the abort flag, so nothing is replaced
    // yet. The caller has to try again once the stage has ended.
    if (stageWatcher.isRunning()) {
        CancelStage();
        return false;
    }
    // The tasks of earlier renders, of this tile or the other, have ended.
    PreviewStageRun::Synchronize();
    IntRect const selection = host.GetSelectionBoundingBox();
    request.parameters = pGenFilter->currentParameters;
    // Allowed only because no stage runs here: clearing the flag earlier would let cancelled tasks
    // carry on.
    abortTester.Set(0);
    IntRect const scaledSelection = ScaledSelection(selection, ratioX, ratioY);
    PrepareRender(scaledSelection, std::max(1.0, std::max(ratioX, ratioY)));
    // Set after the steps that may throw to the caller, so a failed mask read does not leave the
    // tile marked as running. Failures inside advanceStage are signalled instead, and this still
    // returns true.
    running = true;
    errorReported = false;
    startGeneration = generation;
    advanceStage();
    return true;
}

IntRect PreviewTile::ScaledSelection(IntRect const& selection, double ratioX, double ratioY) {
    IHostAdapter& host = RequiredLiveHost();
    IntRect const layer = host.GetLayerArea();
    double const sx = double(previewArea.Width()) / layer.Width();
    double const sy = double(previewArea.Height()) / layer.Height();
    // Below a scale of 2 the edges snap to blocks of 3 preview pixels, so both tiles cover the
    // same part of the photo. At scale 0.5 the edges 100 and 201 become 50 and 101, then blocks 16
    // and 33: the low-resolution tile takes 16 to 33 as they are, the full one 48 to 99.
    int const m = (sx >= 2.0 || sy >= 2.0) ? 1 : 3;
    bool const enlarged = sx > 1.0 && sy > 1.0;
    int const d = static_cast<int>(divisor);
    IntRect const q(RoundHalfUp(selection.left * sx) / m, RoundHalfUp(selection.top * sy) / m,
                    RoundHalfUp(selection.right * sx) / m, RoundHalfUp(selection.bottom * sy) / m);
    IntRect scaledSelection = q;
    if (d == 1 && enlarged) {
        // This target is in photo pixels, so the snapped edges are scaled back: at scale 1.5 the
        // edge 101 becomes 152, block 50, and then 150 / 1.5 = 100.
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
    if (!host.MaskExists()) return scaledSelection;
    if (!maskImage) {
        maskImage =
            std::make_shared<SingleChannelImage<unsigned char>>(host.GetSelectionBoundingBox());
        ThrowIfFailed(host.ReadMaskPixels(maskImage->Bounds(), maskImage->buffer));
    }
    // The scaled mask is kept for as long as the scaled selection has the same bounds, so renders
    // that differ only in parameters do not scale it again.
    if (!scaledMaskImage || !(scaledMaskImage->Bounds() == scaledSelection)) {
        if (scaledSelection.IsEmpty()) {
            scaledSelection = OnePixelOf(selection, ratioX, ratioY, targetArea);
        }
        scaledMaskImage = std::make_shared<SingleChannelImage<unsigned char>>(scaledSelection);
        ThrowIfFailed(host.ReadScaledMaskPixels(
            *scaledMaskImage, Vector2<int>(targetArea.Width(), targetArea.Height())));
    }
    return scaledSelection;
}

void PreviewTile::PrepareRender(IntRect const& scaledSelection, double downscale) {
    IHostAdapter& host = RequiredLiveHost();
    RenderPipeline<unsigned char>& pipeline = LiveFilter().Get8BitRenderPipeline();
    // Must come before StateForNewRender: it hands the last render's state back to the pipeline,
    // and the new context starts from that state.
    LetGoOfContext();
    context = std::make_unique<RenderContext>(pipeline.StateForNewRender());
    contextPipeline = &pipeline;
    request.autoSelecting = host.AutoSelecting();
    request.layerRect = host.GetLayerArea();
    request.selectionRect = host.GetSelectionBoundingBox();
    request.documentRect = host.GetDocumentArea();
    request.seed = host.GetRandomSeed(host.GetCurrentFile());
    request.applyingInNewLayer = host.ApplyingInNewLayer();
    request.renderMode = static_cast<int>(divisor) < 2 ? 2 : 1;
    request.multithreaded = true;
    // The cast assigns only the base record, so rp.output keeps its image and
    // AllocateImageIfNecessary below can reuse the memory.
    RenderParameters<unsigned char>& rp = renderParameters;
    // The render's record, as one block; the tile's images stay for the
    // memory they hold.
    static_cast<RenderRecord<unsigned char>&>(rp) = ZkProcess::RenderRecordOf<unsigned char>(
        request, {targetArea, scaledSelection, downscale}, {scaledMaskImage.get(), maskImage.get()},
        abortTester, *context, 1, true);
    rp.blockIndex = 0;
    // The stages write what the filter renders of the selection, in view.
    IntRect outRect;
    // Without a source there is nothing to size the output by. The runner then begins with an
    // empty rect, and SourceChanged drops the render before a stage starts.
    if (sourceImage) {
        LiveFilter().OutputAreaDesired(scaledSelection, request.parameters, outRect);
        outRect.Intersect(sourceImage->Bounds());
        AllocateImageIfNecessary(rp.output, sourceImage->organization, outRect);
    } else {
        rp.output.reset();
    }
    runner.Begin(pipeline, rp, sourceImage ? sourceImage->Bounds() : IntRect(), rp.output);
    stageRunning = false;
    readRefused = false;
}

void PreviewTile::advanceStage() {
    // This runs as a slot of the stage watcher: nothing may leave it.
    try {
        AdvanceStageUnguarded();
    } catch (RenderAbortException const&) {
        running = false;
        runner.Stop();
    } catch (...) {
        running = false;
        runner.Stop();
        ReportError(PreviewErrorException::OfCurrentException());
    }
    // A cancel clears running while tasks may still read the context, so the stage must have
    // finished too. The finished() that follows a cancel comes through here and releases it.
    if (!running && (!stage || stage->Finished())) LetGoOfContext();
}

void PreviewTile::AdvanceStageUnguarded() {
    PreviewStageRun::Synchronize();
    // False on the call from StartProcessing, which has no stage to account for and goes straight
    // to starting the first one.
    if (stageRunning) {
        stageRunning = false;
        runner.StageEnded();
        if (stageWatcher.isCanceled()) {
            running = false;
            runner.Stop();
            return;
        }
        QFuture<ZkResult> const ended = stageWatcher.future();
        // A future that finished without storing a result counts as success; calling result() on
        // it would not be valid.
        ZkResult const result = ended.resultCount() > 0 ? ended.result() : kZkSuccess;
        // A stage that failed ends the render, as it ends a final render: no
        // later stage draws without what it was to prepare (the layer
        // pictures a render was refused for, or could not read).
        if (result != kZkSuccess) {
            running = false;
            runner.Stop();
            if (result != kZkAborted) {
                ReportError(PreviewErrorException(result == kZkOutOfMemory ? result : kZkFailed,
                                                  context ? context->WhyItFailed() : QString(),
                                                  context ? context->ChangingFile() : QString()));
            }
            return;
        }
    }
    // Checked before each further stage, since the geometry or source may have changed while the
    // last one ran. With no stages left, FinishRender makes its own check of the generation.
    if (runner.StagesLeft() && SourceChanged()) {
        DropRender();
        return;
    }
    // An empty value means the pool now has a stage and finished() will bring control back here; a
    // value means the render is over, by success or by a failed read.
    std::optional<ZkResult> const ended = runner.Advance(
        [this](auto& copy, IntRect const& area) { return ReadStageInput(copy, area); },
        [this](auto const& tasks) -> std::optional<ZkResult> {
            StartTasks(tasks);
            return std::nullopt;
        });
    if (!ended) return;
    if (*ended != kZkSuccess) {
        EndWithFailedRead(*ended);
        return;
    }
    FinishRender();
}

bool PreviewTile::SourceChanged() const {
    // A source that was never read for this geometry (its read was skipped)
    // would render the old picture into the new place.
    return !sourceImage || sourceStale || generation != startGeneration;
}

void PreviewTile::StartTasks(StageRunner<unsigned char>::Tasks const& tasks) {
    stage = PreviewStageRun::Start(tasks);
    // The watcher delivers finished() through the event loop, so even a stage that is already over
    // finds stageRunning set when advanceStage runs.
    stageWatcher.setFuture(stage->Future());
    stageRunning = true;
}

ZkResult PreviewTile::ReadStageInput(std::shared_ptr<Image<unsigned char>>& copy,
                                     IntRect const& area) {
    AllocateImageIfNecessary(copy, sourceImage->organization, area);
    // The whole source is already in memory and is copied; any other area has to be read from the
    // host, which needs the guard.
    if (area == sourceImage->Bounds()) {
        ZkImageUtils::CopyRegion<unsigned char>(*sourceImage, *copy, area);
        return kZkSuccess;
    }
    OnlyOnce guard;
    // The read cannot nest: the stage would get whatever pixels the copy
    // held before.
    if (!guard.IsFirst()) {
        // The code returned is the same as for a cancelled read, so this flag is what lets
        // EndWithFailedRead ask for a new render instead of ending quietly.
        readRefused = true;
        return kZkAborted;
    }
    return RequiredLiveHost().ReadScaledInputPixels(*copy, runner.SourceSize(),
                                                    IHostAdapter::kHostInterpolatePreview);
}

void PreviewTile::DropRender() {
    stageWatcher.cancel();
    running = false;
    runner.Stop();
    // Emitted last, so a slot called directly finds running cleared and the runner stopped.
    emit forcePipelineRerun();
}

void PreviewTile::EndWithFailedRead(ZkResult result) {
    if (readRefused) {
        DropRender();
        return;
    }
    running = false;
    runner.Stop();
    // A cancelled read ends the render as a cancel does; any other failure
    // is reported as the render's own.
    if (result != kZkAborted) {
        ReportError(PreviewErrorException(result == kZkOutOfMemory ? result : kZkFailed));
    }
}

void PreviewTile::FinishRender() {
    running = false;
    // A render overtaken by a new geometry ends without a signal and leaves resultStale set.
    if (generation != startGeneration || !sourceImage) return;

    RenderParameters<unsigned char>& rp = renderParameters;
    AllocateImageIfNecessary(resultImage, sourceImage->organization, sourceImage->Bounds());
    // Where the output covers less than the tile, the source goes in first, so the pixels around a
    // selection show the unprocessed photo. When the bounds match, the second copy would overwrite
    // it all.
    if (!rp.output || !(rp.output->Bounds() == sourceImage->Bounds())) {
        ZkImageUtils::CopyRegion<unsigned char>(*sourceImage, *resultImage, resultImage->Bounds());
    }
    if (rp.output) {
        ZkImageUtils::CopyRegion<unsigned char>(*rp.output, *resultImage, resultImage->Bounds());
    }
    GetPixmapForDisplay(resultImage, resultPixmap, pixmapRect);
    // Cleared before the signal, because GetProcessedPixmap returns null while the result is
    // stale.
    resultStale = false;
    emit processDone();
}

void PreviewTile::LetGoOfContext() {
    if (!context) return;
    // The filter may have gone or changed since the render began.
    Filter* const filter = pGenFilter ? pGenFilter->filter.get() : nullptr;
    // The state goes back only to the pipeline it came from. contextPipeline is compared and not
    // dereferenced, as that pipeline may no longer exist.
    if (filter && &filter->Get8BitRenderPipeline() == contextPipeline) {
        filter->Get8BitRenderPipeline().KeepState(context->state);
    }
    context.reset();
    // The record points at the context just destroyed, so the pointer must not outlive it.
    renderParameters.context = nullptr;
}

void PreviewTile::ReportError(PreviewErrorException const& error) {
    // At most one error is signalled per render; StartProcessing rearms this.
    if (errorReported) return;
    errorReported = true;
    emit renderingError(error);
}

void PreviewTile::OnFutureCanceled() {
    // The context is not released here, since tasks already begun may still be using it.
    running = false;
    runner.Stop();
}

double PreviewTile::Progress() const {
    return runner.Progress();
}
