#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <memory>
#include <optional>

#include "framework/RenderContext.h"
#include "framework/RenderParameters.h"
#include "framework/RenderPipeline.h"
#include "framework/StageRunner.h"
#include "framework/ZkProcess.h"
#include "imaging/Executor.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/PixelOrganization.h"
#include "imaging/Vector2.h"
#include "imaging/ZkResult.h"
#include "preview/PreviewErrorException.h"
#include "preview/PreviewRenderAbortTester.h"

// The part of the current photo the preview shows, rendered at one resolution
// through the live filter's 8-bit pipeline, one stage at a time, each stage's
// tasks in parallel on the executor's pool while the GUI thread stays free.
// Keeps the unprocessed source and the rendered result as pixmaps at preview
// resolution. Reaches the host, the filter and the live parameters through
// pGenFilter. Everything but the stage tasks runs on the GUI thread.
//
// Three spaces: photo pixels (the host's layer area), preview pixels (the
// zoomed photo, origin at its top-left corner) and tile pixels (preview
// pixels / divisor, or photo pixels when the tile renders at photo size).
class PreviewTile : public QObject {
    Q_OBJECT

public:
    // The divisors of the preview's two tiles.
    static constexpr double kLowResolution = 3.0;
    static constexpr double kFullResolution = 1.0;

    // kLowResolution or kFullResolution.
    explicit PreviewTile(double divisor);
    // Cancels a running stage and waits until its tasks have let go of the
    // tile; the owner may first let the tile's notifications run.
    ~PreviewTile() override;

    // The zoomed photo's size in preview pixels; below zoom 2 a multiple of
    // the divisor (at least 1), so low-resolution pixels map onto whole blocks.
    static Vector2<int> CalculatePreviewSize(double zoom, double divisor);
    // The same for a photo of `layer` pixels.
    static Vector2<int> PreviewSizeOf(Vector2<int> const& layer, double zoom, double divisor);
    // The tile's target area (tile pixels) for that preview size, zoom and
    // photo.
    static IntRect TargetAreaOf(Vector2<int> const& size, double zoom, Vector2<int> const& layer,
                                double divisor);

    // A new geometry: visible rect (photo pixels), render rect (preview
    // pixels), preview size and zoom (view pixels per photo pixel). Marks both
    // pixmaps stale and cancels a running stage.
    void SetGeometryParameters(QRectF visible, QRectF render, Vector2<int> size, double zoom);
    void SetTargetPreviewSize(Vector2<int> const& size, double zoom);

    // The source pixmap, read from the host first when stale; null while
    // another guarded host read is active. Throws what the read throws.
    QPixmap* GetUnprocessedPixmap();
    // The result pixmap, or null while stale.
    QPixmap* GetProcessedPixmap();

    // Starts a render; false (and a cancel) when a stage was still running.
    // Throws what the mask reads throw; failures of the stages themselves
    // become renderingError.
    bool StartProcessing();
    // False after cancelling a running stage; true when none ran.
    bool Cancel();
    bool isRunning() const;
    // Fraction of the render done, paced by the slowest task of the stage.
    double Progress() const;
    void CancelFromError();

    // The image (tile pixels) as a colour-corrected pixmap at preview
    // resolution covering rect ∩ preview area.
    void GetPixmapForDisplay(std::shared_ptr<Image<unsigned char>>& image, QPixmap& pixmap,
                             QRectF& rect);
    // Keeps the image when its size is the rect's (moving its bounds there),
    // empties it for an empty rect, else makes a new one. Throws std::bad_alloc.
    static void AllocateImageIfNecessary(std::shared_ptr<Image<unsigned char>>& image,
                                         PixelOrganization const& organization,
                                         IntRect const& rect);
    // 32-bit ARGB words in little-endian memory order.
    void FromRGBAToARGB(Image<unsigned char> const& image, unsigned char* output);

    double Divisor() const { return divisor; }
    IntRect const& TargetArea() const { return targetArea; }
    IntRect const& PreviewArea() const { return previewArea; }
    QRectF const& PixmapRect() const { return pixmapRect; }
    int Generation() const { return generation; }

    // The source pixmap must be read again.
    bool sourceStale = true;
    // The result pixmap does not belong to the current geometry or look.
    bool resultStale = true;

signals:
    void processDone();
    void renderingError(PreviewErrorException e);
    void forcePipelineRerun();

private slots:
    void advanceStage();
    void OnFutureCanceled();

private:
    void AdvanceStageUnguarded();
    // The source is not the one this render began with: no stage may start.
    bool SourceChanged() const;
    // Starts the stage's tasks on the pool; the stage watcher's finished()
    // comes back once they have ended.
    void StartTasks(StageRunner<unsigned char>::Tasks const& tasks);
    // Fills copy with the source over area, for the stage runner.
    ZkResult ReadStageInput(std::shared_ptr<Image<unsigned char>>& copy, IntRect const& area);
    // The render ends without a result; the preview is asked to render again.
    void DropRender();
    // The render ends as a failed read of a stage's source ends it.
    void EndWithFailedRead(ZkResult result);
    void FinishRender();
    // Hands the state of the render that ended to the pipeline it came from,
    // for the renders after to start from, and lets go of the rest: the
    // layer pictures it stored, whose files go with them, do not wait for
    // the next render. No task of the render may run.
    void LetGoOfContext();
    void ReportError(PreviewErrorException const& error);
    void CancelStage();
    void ReadSource();
    // The selection at tile resolution; throws what the mask reads throw.
    IntRect ScaledSelection(IntRect const& selection, double ratioX, double ratioY);
    // The record of the render about to start, its output and its stages.
    void PrepareRender(IntRect const& scaledSelection, double downscale);

    std::shared_ptr<Image<unsigned char>> resultImage;
    QPixmap resultPixmap;
    QPixmap sourcePixmap;
    double divisor;
    IntRect targetArea;
    IntRect previewArea;
    std::shared_ptr<Image<unsigned char>> displayImage;
    PreviewRenderAbortTester abortTester;
    // The running stage, or the last one: waited for by working on its tasks.
    std::optional<Executor::Handle> stage;
    QFutureWatcher<ZkResult> stageWatcher;
    // Runs the render's stages, keeping the source pixels they read last;
    // the copy's memory serves the renders after.
    StageRunner<unsigned char> runner;
    // A stage's tasks were started and have not been seen to end.
    bool stageRunning = false;
    // A stage's source could not be read since another guarded read ran.
    bool readRefused = false;
    RenderParameters<unsigned char> renderParameters;
    // The render as the host describes it when it starts, with the parameter
    // copy: edits made while it runs do not reach it.
    ZkProcess::ProcessConfiguration request;
    // The running render's context, which goes as the render ends.
    std::unique_ptr<RenderContext> context;
    RenderPipeline<unsigned char> const* contextPipeline = nullptr;
    std::shared_ptr<SingleChannelImage<unsigned char>> maskImage;
    std::shared_ptr<SingleChannelImage<unsigned char>> scaledMaskImage;
    QRectF pixmapRect;
    QRectF visibleRect;
    QRectF renderRect;
    Vector2<int> previewSize;
    double zoom = 1.0;
    bool running = false;
    bool errorReported = false;
    std::shared_ptr<Image<unsigned char>> sourceImage;
    std::shared_ptr<Image<unsigned char>> correctedImage;
    int generation = 1;
    int startGeneration = 0;
};
