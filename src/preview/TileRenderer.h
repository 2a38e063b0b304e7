#pragma once

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QTimer>

#include "imaging/Vector2.h"
#include "platform/ZkTimer.h"
#include "preview/PreviewErrorException.h"
#include "preview/PreviewTile.h"

// Makes the preview progressive: renders a one-third-resolution tile first,
// for a quick look, then the full-resolution tile, never both at once (the
// quick look has every core to itself), and offers the best pixmap
// available at each moment. Turns the view geometry into the tiles' geometry.
// GUI thread only. Nothing it starts lets an exception reach Qt: failures
// become renderingError.
class TileRenderer : public QObject {
    Q_OBJECT

public:
    TileRenderer();
    // The tiles cancel their renders and wait for their tasks; the owner
    // calls CancelAndWait() first so that their notifications run.
    ~TileRenderer() override;

    // The exposed area and the scene rectangle in photo pixels, the viewport
    // as (0, 0, width, height) and the zoom; returns where, in viewport
    // pixels, the top-left corner of every pixmap is drawn.
    QPoint GeometryChanged(QRectF exposed, QRectF sceneRect, QRectF viewport, double zoom);
    void SetGeometryParameters(QRectF visible, QRectF render, Vector2<int> size, double zoom);

    // Cancels both tiles and clears both stopwatches.
    void CancelNoWait();
    // Cancels and runs events other than user input until neither tile runs.
    void CancelAndWait();

    // A tile is rendering.
    bool ShouldDisplayProgress() const;
    // The full-resolution tile's progress while it renders, else 0.
    double Progress() const;

    // All cover the tiles' pixmap rect at preview resolution; each may be null.
    QPixmap* GetBestPixmapAvailable();
    QPixmap* GetBestSourcePixmapAvailable();
    QPixmap* GetFullResSourcePixmap();

    // Milliseconds of the last finished low- and full-resolution renders; 0
    // for one still running or cancelled.
    void GetProcessingTimings(int& lowRes, int& fullRes);

    bool IsProgressive() const { return progressive; }
    PreviewTile& LowResTile() { return lowResTile; }
    PreviewTile& FullResTile() { return fullResTile; }

signals:
    void newPixmapAvailable();
    void renderingError(PreviewErrorException e);
    void FullResCompleted();
    void forcePipelineRerun();

public slots:
    // Starts the renders of one redraw.
    void Step1();
    void Step2();
    void processError(PreviewErrorException e);
    void forwardRerunRequest();

private slots:
    void ProcessLowRes();
    void ProcessFullRes();
    void LowResProcessingDone();
    void FullResProcessingDone();

private:
    template <class Work>
    void ReportingFailures(Work&& work);

    bool progressive = false;
    bool lowResPending = false;
    PreviewTile lowResTile{PreviewTile::kLowResolution};
    PreviewTile fullResTile{PreviewTile::kFullResolution};
    ZkTimer lowResTimer;
    ZkTimer fullResTimer;
    QTimer pollTimer;
};
