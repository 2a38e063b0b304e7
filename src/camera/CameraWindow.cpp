/*
 * Turns a plain widget into a camera-shaped window by filtering its events. CreateButtons makes
 * the buttons and hands them to the framer, whose rectangles then place the preview, the photo
 * strip and the look strips at each resize or layout request. A mouse press records where it began
 * and whether it moves or resizes; moves work from that record and the release clears it. Being
 * maximised is a flag kept here and in the settings, since the window is sized by hand and not
 * through Qt's window state. Dropped files go to the host's queue.
 */
#include "camera/CameraWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

#include "camera/SingleImageFramer.h"
#include "camera/myPushButton.h"
#include "framework/IHostAdapter.h"
#include "host/PhotoIntake.h"

QString const CameraWindow::s_WindowsStateKey = QStringLiteral("WindowsState");

namespace {

// The window's texts belong to the main working window's translations; Qt's
// lupdate finds them where they are given to this tr().
struct CameraWindowWords {
    Q_DECLARE_TR_FUNCTIONS(VelmoDialog)
};

struct ButtonSpec {
    char const* name;
    // Kept untranslated in the table and translated as CreateButtons makes the button, when the
    // translations can be in place.
    char const* tooltip;
    QPoint skinPosition;
    bool checkable;
};

// In Button order.
ButtonSpec const kButtonSpecs[] = {
    {"todisk", QT_TRANSLATE_NOOP("VelmoDialog", "Save photos to disk"), {1310, 1210}, false},
    {"flickr", QT_TRANSLATE_NOOP("VelmoDialog", "Upload photos to Flickr"), {1310, 1210}, false},
    {"facebook",
     QT_TRANSLATE_NOOP("VelmoDialog", "Upload photos to Facebook"),
     {1310, 1210},
     false},
    {"random",
     QT_TRANSLATE_NOOP("VelmoDialog", "Select a random photo effect"),
     {1310, 482},
     false},
    {"double-exposure",
     QT_TRANSLATE_NOOP("VelmoDialog", "Create double exposure by loading another photo"),
     {1310, 612},
     true},
    {"done", QT_TRANSLATE_NOOP("VelmoDialog", "Exit"), {1911, 289}, false},
    {"plus", QT_TRANSLATE_NOOP("VelmoDialog", "Add photos"), {913, 244}, false},
    {"minus", QT_TRANSLATE_NOOP("VelmoDialog", "Remove the selected photos"), {913, 364}, false},
    {"left arrow",
     QT_TRANSLATE_NOOP("VelmoDialog", "Move to the previous photo"),
     {855, 304},
     false},
    {"right arrow", QT_TRANSLATE_NOOP("VelmoDialog", "Move to the next photo"), {974, 304}, false},
    {"help", QT_TRANSLATE_NOOP("VelmoDialog", "Help and preferences"), {1700, 313}, false},
    {"select_all",
     QT_TRANSLATE_NOOP("VelmoDialog", "Select/deselect all photos"),
     {897, 286},
     false},
    {"rss", QT_TRANSLATE_NOOP("VelmoDialog", "See Rss feed"), {1133, 179}, true},
    {"size_toggle", QT_TRANSLATE_NOOP("VelmoDialog", "Maximize/Restore"), {1800, 313}, true},
    {"resize",
     QT_TRANSLATE_NOOP("VelmoDialog", "Click and drag to resize the camera"),
     {2009, 1364},
     false},
};
// Catches a missing or extra row, but not two rows in the wrong order: the Button value is the
// index into this table.
static_assert(std::size(kButtonSpecs) == CameraWindow::kButtonCount);

// The three output buttons share one skin position and stand one above the other.
QPoint const kSaveToDiskOffset(0, -280);
// Facebook's button gets no offset, so the three offsets are -280, -140 and 0, evenly 140 apart.
QPoint const kFlickrOffset(0, -140);

constexpr int kResizeCheckMs = 100;
// The grip's wanted size is applied at most this often while it is held.
constexpr qint64 kResizeEveryMs = 250;
// A maximised window stays put until the camera is dragged further than this.
constexpr int kRestoreDragPixels = 4;
// A window opened maximised is restored to the middle of the screen, this
// share of the screen's size in from each side.
constexpr double kRestoredInset = 0.2;

}  // namespace

CameraWindow::CameraWindow(QWidget* window) : QObject(window), window(window) {
    // Only the flag is read back. No normal geometry is known yet, so the first restore after a
    // maximised start uses the inset from the screen's edges.
    maximised = QSettings().value(s_WindowsStateKey, false).toBool();
    framer = new SingleImageFramer(window);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setCursor(Qt::OpenHandCursor);
    // Sends moves without a pressed button too, which MouseMove needs to light the grip under the
    // cursor.
    window->setAttribute(Qt::WA_MouseTracking);
    connect(&resizeTimer, &QTimer::timeout, this, &CameraWindow::CheckResize);
    window->installEventFilter(this);
}

// The window owns this object and may be part way through its own destruction here, so nothing of
// the window is touched.
CameraWindow::~CameraWindow() {
    resizeTimer.stop();
}

void CameraWindow::CreateButtons() {
    // An empty layout places nothing, but makes Qt send the window the layout
    // requests on which it re-places its children.
    if (!window->layout()) window->setLayout(new QHBoxLayout);
    for (int index = 0; index < kButtonCount; ++index) {
        ButtonSpec const& spec = kButtonSpecs[index];
        buttons[index] = new myPushButton(window, QString::fromLatin1(spec.name),
                                          CameraWindowWords::tr(spec.tooltip), spec.skinPosition,
                                          spec.checkable);
    }
    buttons[SaveToDisk]->SetOffset(kSaveToDiskOffset);
    buttons[Flickr]->SetOffset(kFlickrOffset);
    buttons[Exit]->setShortcut(QKeySequence(Qt::Key_Escape));
    buttons[Help]->setPopupMode(QToolButton::InstantPopup);
    buttons[SizeToggle]->setChecked(maximised);
    buttons[SizeToggle]->update();
    buttons[ResizeGrip]->setCursor(Qt::SizeFDiagCursor);
    // The mouse goes through the grip to the window, so that MousePress can start the resize. The
    // grip therefore never sees the cursor, and MouseMove sets its pressed look by hand.
    buttons[ResizeGrip]->setAttribute(Qt::WA_TransparentForMouseEvents);

    for (Button button :
         {SaveToDisk, Flickr, Facebook, Random, DoubleExposure, Exit, AddPhotos, RemovePhotos,
          PreviousPhoto, NextPhoto, Help, SelectAll, News, SizeToggle, ResizeGrip}) {
        framer->Buttons().append(buttons[button]);
    }
    window->setMinimumSize(kMinimumWidth, kMinimumHeight);
    connect(buttons[SizeToggle], &QAbstractButton::clicked, this, &CameraWindow::toggleSize);
    framer->resize(window->size());
    framer->LayOut(window->size());
}

void CameraWindow::SetOpenings(QWidget* batch, QWidget* previewView, QWidget* looks) {
    batchStrip = batch;
    preview = previewView;
    lookStrips = looks;
    // The camera covers the preview and the strip except where it is
    // transparent; the buttons and the look strips lie above it.
    framer->lower();
    // Each call puts its widget directly below the framer, so from the bottom up the order is
    // preview, photo strip, framer, then the rest. This works only among children of the same
    // parent.
    if (preview) preview->stackUnder(framer);
    if (batchStrip) batchStrip->stackUnder(framer);
    PlaceOpenings();
}

void CameraWindow::AcceptPhotoDrops(IHostAdapter* queue) {
    host = queue;
    // A null queue turns dropping off again.
    window->setAcceptDrops(queue != nullptr);
}

void CameraWindow::FitFramer() {
    QSize const size = window->size();
    framer->resize(size);
    // Qt holds back a hidden widget's resize event until it is shown, so the layout is made here;
    // PlaceOpenings reads the framer's rectangles right after.
    if (!framer->isVisible()) framer->LayOut(size);
}

void CameraWindow::PlaceOpenings() {
    if (batchStrip) batchStrip->setGeometry(framer->CurrentBatchRect());
    if (preview) preview->setGeometry(framer->CurrentPreviewRect());
    if (lookStrips) lookStrips->setGeometry(framer->CurrentLookStripsRect());
}

bool CameraWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Resize:
            // The framer comes first, because the openings are placed from its new rectangles.
            FitFramer();
            PlaceOpenings();
            break;
        case QEvent::LayoutRequest:
            PlaceOpenings();
            break;
        case QEvent::MouseButtonPress:
            MousePress(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseMove:
            MouseMove(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseButtonRelease:
            MouseRelease();
            break;
        case QEvent::MouseButtonDblClick:
            toggleSize();
            break;
        case QEvent::ToolTip: {
            auto const* help = static_cast<QHelpEvent*>(event);
            ShowGripTip(help->pos(), help->globalPos());
            break;
        }
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            // Without this acceptance Qt delivers no drop. Only the presence of addresses is
            // tested here; which of them are photos is sorted out at the drop.
            if (host && drag->mimeData()->hasUrls()) drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            processAddedUrls(drop->mimeData()->urls());
            drop->acceptProposedAction();
            return true;
        }
        default:
            break;
    }
    // The window still handles the event itself; only the drag and drop cases above end it here.
    return false;
}

// False until CreateButtons has made the grip. The grip is a direct child, so its geometry and the
// position share the window's coordinates.
bool CameraWindow::OnGrip(QPoint position) const {
    myPushButton const* grip = buttons[ResizeGrip];
    return grip && grip->geometry().contains(position);
}

// Records what a move or a resize is measured from. The ratios of window size to press position
// let MouseMove turn a cursor position into a size.
void CameraWindow::MousePress(QMouseEvent* event) {
    dragging = false;
    resizing = false;
    QPoint const position = event->position().toPoint();
    // A press on the window's very edge must not make the grip's
    // proportions infinite.
    widthRatio = static_cast<double>(window->width()) / std::max(position.x(), 1);
    heightRatio = static_cast<double>(window->height()) / std::max(position.y(), 1);
    pressCursorPosition = event->globalPosition().toPoint();
    pressWindowPosition = window->pos();
    if (OnGrip(position)) {
        // There is no handle before the native window exists, and the platform may refuse; in both
        // cases the window is resized by hand below.
        QWindow* const handle = window->windowHandle();
        if (handle && handle->startSystemResize(Qt::RightEdge | Qt::BottomEdge)) {
            // The window system resizes from here on; the grip no longer
            // shows the maximised size.
            if (maximised) {
                maximised = false;
                buttons[SizeToggle]->setChecked(false);
            }
            return;
        }
        // Starts as the present size, so a click on the grip without a move leaves the window as
        // it is when the timer or the release applies it.
        wantedSize = window->size();
        resizeTimer.start(kResizeCheckMs);
        resizing = true;
    } else if (QApplication::widgetAt(pressCursorPosition) == window) {
        // Only a press on the window's own surface gets here; one that a child widget passed on
        // finds that child under the cursor and starts no move.
        dragging = true;
        // The window system is asked to move the window only once the camera
        // really moves, so that a double click still reaches the window.
        systemMoveAsked = false;
    }
}

bool CameraWindow::StartSystemMove() {
    QWindow* const handle = window->windowHandle();
    return handle && handle->startSystemMove();
}

void CameraWindow::MouseMove(QMouseEvent* event) {
    QPoint const position = event->position().toPoint();
    myPushButton* const grip = buttons[ResizeGrip];
    if (grip) {
        bool const onGrip = OnGrip(position);
        // The look and the cursor change only as the mouse crosses the grip's edge, not at each
        // move.
        if (onGrip && !grip->isDown()) {
            grip->setDown(true);
            window->setCursor(Qt::SizeFDiagCursor);
        } else if (!onGrip && grip->isDown()) {
            grip->setDown(false);
            window->setCursor(Qt::OpenHandCursor);
        }
    }
    // Screen coordinates, because positions within the window shift as the window itself moves.
    QPoint const cursor = event->globalPosition().toPoint();
    if (dragging) {
        QPoint const moved = cursor - pressCursorPosition;
        if (maximised) {
            // Both directions must stay within the limit: a move of 4 pixels does nothing, one of
            // 5 either way restores the window.
            if (std::abs(moved.x()) <= kRestoreDragPixels &&
                std::abs(moved.y()) <= kRestoreDragPixels) {
                return;
            }
            toggleSize();
            // The restored window stands elsewhere, so the drag is measured anew from here; with
            // the old start the next move would make it jump.
            pressCursorPosition = cursor;
            pressWindowPosition = window->pos();
            maximised = false;
            return;
        }
        if (!systemMoveAsked) {
            systemMoveAsked = true;
            if (StartSystemMove()) {
                // The window system moves the window from now on, so later mouse moves must not
                // move it as well.
                dragging = false;
                return;
            }
        }
        // Reckoned from the press and not from the last move, so that skipped or late events add
        // up to no error.
        window->move(pressWindowPosition + moved);
    } else if (resizing) {
        if (maximised) {
            // The stored state stays until the next maximise or restore.
            maximised = false;
            buttons[SizeToggle]->setChecked(false);
        }
        // The cursor keeps its share of the window: a window 1000 wide pressed at x 800 has the
        // ratio 1.25, and the cursor at 880 asks for a width of 1100.
        wantedSize = QSize(static_cast<int>(position.x() * widthRatio),
                           static_cast<int>(position.y() * heightRatio));
        window->resize(wantedSize);
    }
}

void CameraWindow::MouseRelease() {
    // Applies the last wanted size at once instead of waiting for the timer. After a resize by the
    // window system the flag is false and the size is left alone.
    if (resizing) window->resize(wantedSize);
    dragging = false;
    if (buttons[ResizeGrip]) buttons[ResizeGrip]->setDown(false);
    resizing = false;
    resizeTimer.stop();
}

void CameraWindow::CheckResize() {
    // The very first tick applies the size at once. After that, ticks at about 100 and 200 ms are
    // skipped and the one at about 300 ms passes.
    if (lastResizeTime.isValid() && lastResizeTime.elapsed() <= kResizeEveryMs) return;
    lastResizeTime.start();
    window->resize(wantedSize);
}

QRect CameraWindow::AvailableScreenArea() const {
    // The screen under the cursor comes before the window's own, so the window is maximised on the
    // screen the user points at.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

void CameraWindow::toggleSize() {
    QRect const available = AvailableScreenArea();
    if (!maximised) {
        // Taken before the window is resized, as this is what the next restore returns to.
        normalGeometry = window->geometry();
        window->resize(available.size());
        window->move(available.topLeft());
    } else if (normalGeometry.isValid()) {
        window->setGeometry(normalGeometry);
    } else {
        // On an available area of 1920 by 1080 the margins are 384 and 216, which asks for a
        // window of 1152 by 648.
        int const dx = static_cast<int>(available.width() * kRestoredInset);
        int const dy = static_cast<int>(available.height() * kRestoredInset);
        window->setGeometry(available.adjusted(dx, dy, -dx, -dy));
    }
    maximised = !maximised;
    // Needed for a double click or a drag, which do not go through the button. It sends no clicked
    // signal, so it does not call this method again.
    if (buttons[SizeToggle]) buttons[SizeToggle]->setChecked(maximised);
    QSettings().setValue(s_WindowsStateKey, maximised);
}

void CameraWindow::ShowGripTip(QPoint position, QPoint globalPosition) {
    // The grip lets the mouse through and cannot show a tip of its own. Off the grip the empty
    // text hides a tip still showing.
    QToolTip::showText(globalPosition, OnGrip(position) ? CameraWindowWords::tr(
                                                              "Press and drag to resize the camera")
                                                        : QString());
}

void CameraWindow::processAddedUrls(QList<QUrl> const& urls) {
    // Files come before the contents of folders, whatever the order dropped.
    PhotoIntake intake;
    for (QUrl const& url : urls) {
        QString const path = url.toLocalFile();
        // An address that names no local file, such as a web link, has an empty path and is noted
        // as refused.
        if (path.isEmpty()) {
            intake.RefuseAddress(url.toDisplayString());
        } else if (!QFileInfo(path).isDir()) {
            intake.TakeFile(path);
        }
    }
    for (QUrl const& url : urls) {
        QString const path = url.toLocalFile();
        if (!path.isEmpty() && QFileInfo(path).isDir()) intake.TakeFolder(path);
    }
    // Handed over once, after both passes, so the queue gets files and folder contents in their
    // final order.
    intake.HandTo(host, window);
}
