/*
 * Sets up the view and decides which tool is in effect. selectedTool is the user's lasting choice,
 * while currentTool may differ from it for as long as a key is held; after a change
 * LoadProperCursor brings cursor and drag mode into line with currentTool. The drag and drop
 * handlers pass file URLs on as droppedData.
 */
#include "preview/PreviewView.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>

#include "preview/Preview.h"

namespace {

// With both hot spot values at -1, Qt puts the hot spot in the middle of the picture.
QCursor ToolCursor(QString const& picture, int hotX = -1, int hotY = -1) {
    return QCursor(QPixmap(picture), hotX, hotY);
}

}  // namespace

PreviewView::PreviewView(IHostAdapter* host, QGraphicsScene* scene, QWidget* parent)
    : QGraphicsView(scene, parent), host(host) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setLineWidth(1);
    // The band is painted on the viewport, outside the scene's items, so a full update is what
    // wipes its previous position.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // Drags always reach the handlers, which take them only where the dialog
    // turned drops on for the view itself.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(true);
    NewImage();
    setFocusPolicy(Qt::NoFocus);
    // The scene is the connection's context, so the connection ends with the scene and the lambda
    // cannot reach a deleted one.
    if (scene) connect(&bandTimer, &QTimer::timeout, scene, [scene] { scene->update(); });
}

// Hides the base class method; code that must work with any scene calls QGraphicsView::scene()
// instead.
Preview* PreviewView::scene() const {
    return qobject_cast<Preview*>(QGraphicsView::scene());
}

void PreviewView::SetTools(DragMode mode, int tool) {
    setDragMode(mode);
    selectedTool = tool;
    currentTool = tool;
}

void PreviewView::useHandDrag() {
    SetTools(ScrollHandDrag, kHand);
    LoadProperCursor();
}

void PreviewView::useZoomTool() {
    SetTools(NoDrag, kZoomIn);
    LoadProperCursor();
}

void PreviewView::useInPreviewTool() {
    SetTools(NoDrag, kInPreview);
    LoadProperCursor();
}

void PreviewView::spacePressed() {
    // selectedTool is left alone, since spaceReleased takes the tool to return to from it.
    currentTool = kHand;
    LoadProperCursor();
}

void PreviewView::spaceReleased() {
    currentTool = selectedTool;
    LoadProperCursor();
}

void PreviewView::LoadProperCursor() {
    switch (currentTool) {
        case kHand:
            viewport()->setCursor(Qt::OpenHandCursor);
            setDragMode(ScrollHandDrag);
            break;
        case kZoomIn:
            // The drag mode goes first: on leaving ScrollHandDrag Qt unsets the viewport's cursor,
            // which would discard one set before.
            setDragMode(NoDrag);
            viewport()->setCursor(ToolCursor(
                QStringLiteral(":/cursors/magnifying_glass_zoom_in_16_cursor.png"), 6, 5));
            break;
        case kZoomOut:
            setDragMode(NoDrag);
            viewport()->setCursor(ToolCursor(
                QStringLiteral(":/cursors/magnifying_glass_zoom_out_16_cursor.png"), 6, 5));
            break;
        case kInPreview:
            setDragMode(NoDrag);
            viewport()->setCursor(ToolCursor(QStringLiteral(":/cursors/arrow_16_cursor.png")));
            break;
        default:
            break;
    }
}

void PreviewView::keyPressEvent(QKeyEvent* e) {
    // A held key repeats its press and release events; only the real ones may switch tools.
    if (e->isAutoRepeat()) return;
    // Control lends the zoom-in tool to the hand only, Alt the zoom-out tool to whichever tool is
    // selected. The base class is not called, so keys neither scroll the view nor reach scene
    // items.
    if (e->key() == Qt::Key_Control && selectedTool == kHand) currentTool = kZoomIn;
    if (e->key() == Qt::Key_Alt) currentTool = kZoomOut;
    LoadProperCursor();
}

void PreviewView::keyReleaseEvent(QKeyEvent* e) {
    if (e->isAutoRepeat()) return;
    if (e->key() == Qt::Key_Control && selectedTool == kHand) SetTools(ScrollHandDrag, kHand);
    if (e->key() == Qt::Key_Alt) {
        if (selectedTool == kHand) {
            SetTools(ScrollHandDrag, kHand);
        } else if (selectedTool == kInPreview) {
            SetTools(NoDrag, kInPreview);
        } else if (selectedTool == kZoomIn) {
            currentTool = kZoomIn;
        }
    }
    LoadProperCursor();
}

void PreviewView::contextMenuEvent(QContextMenuEvent* e) {
    if (contextMenu) contextMenu->exec(e->globalPos());
}

void PreviewView::dragEnterEvent(QDragEnterEvent* e) {
    // acceptDrops() is the view's own flag, not the viewport's. The base class is not called, so
    // scene items see no drags.
    if (acceptDrops() && e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void PreviewView::dragMoveEvent(QDragMoveEvent* e) {
    if (acceptDrops() && e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void PreviewView::dropEvent(QDropEvent* e) {
    if (!acceptDrops() || !e->mimeData()->hasUrls()) return;
    e->acceptProposedAction();
    emit droppedData(e->mimeData()->urls());
}
