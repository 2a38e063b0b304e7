#pragma once

#include <QElapsedTimer>
#include <QGraphicsView>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QTimer>
#include <QUrl>
#include <cstddef>

#include "framework/FilterParameters.h"
#include "imaging/Vector2.h"
#include "preview/RedrawReason.h"

class IHostAdapter;
class Preview;
class QMenu;

// The view of the preview scene: zoom steps, fit and one-to-one, zooming
// with the wheel about the cursor and into a dragged band, the hand, zoom and
// in-preview tools, the unprocessed photo while the button is held,
// recentring from the navigator and drops. The zoom lives in the scene; the
// view's transform is always a pure scale by it. Every change of what is
// visible is reported as geometryChanged(kRedrawGeometry). GUI thread only.
class PreviewView : public QGraphicsView {
    Q_OBJECT

public:
    // Tool numbers; kZoomOut is only ever the tool in effect.
    enum Tool : int { kNoTool = 0, kHand = 1, kZoomIn = 2, kZoomOut = 3, kInPreview = 4 };

    PreviewView(IHostAdapter* host, QGraphicsScene* scene, QWidget* parent);

    // The scene, or null when it is no Preview.
    Preview* scene() const;

    // A new photo: the scene takes it, and the view fits it when the filter asks.
    void NewImage();
    // The zoom at which a photo of `photo` pixels fits the view, never enlarged.
    double FitZoom(QSizeF const& photo) const;
    // What the preview takes to show a new photo of `photo` pixels, fitted in
    // this view, with the live look and the photo's own set laid over it as
    // it will be shown (PreviewBytes).
    std::size_t BytesToShow(Vector2<int> const& photo, FilterParametersMap const& look) const;
    // The cursor and drag mode of the tool in effect.
    void LoadProperCursor();
    // The band's corners ordered and clamped to the photo on screen.
    void GetGoodDragPoints(QPoint& P0, QPoint& P1);

    int SelectedTool() const { return selectedTool; }
    int CurrentTool() const { return currentTool; }
    bool InFitMode() const { return fitMode; }
    bool BandActive() const { return bandActive; }

    // Set by the dialog: the menu of the zoom actions; not owned.
    QMenu* contextMenu = nullptr;

    // The zoom steps, in falling order.
    static double const ZoomFactorList[25];

signals:
    void geometryChanged(RedrawReason reason);
    void droppedData(QList<QUrl> urls);

public slots:
    void ZoomIn();
    void ZoomOut();
    // The whole photo in the view, never enlarged; a resize refits.
    void ZoomFit();
    void ZoomOneToOne();
    // The viewport rectangle P0..P1 fills the view.
    void ZoomInArea(QPoint P0, QPoint P1);
    // Centres on a point given as fractions of the photo's width and height.
    void recenterView(double RelativeX, double RelativeY);
    void useHandDrag();
    void useZoomTool();
    void useInPreviewTool();
    void setZoomLevel(double zoom);
    // The temporary hand while the space bar is held.
    void spacePressed();
    void spaceReleased();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // The scene's zoom and the view's transform; the callers add the rest.
    void ApplyZoom(double z);
    void SetTools(DragMode mode, int tool);
    void MarkSceneGeometryChanged();
    void UpdateScene();
    void PaintBand();

    IHostAdapter* host;
    QElapsedTimer wheelClock;
    QPointF wheelAnchor;
    QPoint bandStart;
    QPoint bandEnd;
    bool bandActive = false;
    int selectedTool = kNoTool;
    int currentTool = kNoTool;
    QTimer bandTimer;
    int antsPhase = 0;
    QElapsedTimer antsClock;
    bool fitMode = false;
};
