/*
 * Drives a PreviewView and its Preview scene with hand-made mouse, key, wheel and drop events,
 * then reads back the zoom factor, scroll position, tool and fit mode. The fixture builds host,
 * look, scene and view in that order, because the later ones are handed pointers or references to
 * the earlier. Events are sent synchronously, so a result can be checked on the next line, while
 * new layouts need posted events delivered first. Redraw reasons signalled by the view pile up in
 * one list, which a test clears before a step it wants to judge alone.
 */
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <memory>

#include "preview/Preview.h"
#include "preview/PreviewView.h"
#include "preview/PreviewViewKit.h"

namespace {

using namespace preview_view_test;

void Mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// No modifier flag is set even for Control and Alt, so the view has to take the switch of tool
// from the key code and from the press and release themselves.
void Key(QWidget* target, QEvent::Type type, int key) {
    QKeyEvent event(type, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A shown view of fixed size over the Color Film look of a real photo.
class PreviewViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // At 900 wide this photo is 600 high, and later expectations use both numbers, so another
        // picture would need the same shape.
        auto photo = Photo(QStringLiteral("LadyBird.jpg"), 900);
        ASSERT_NE(photo, nullptr) << "mate-backgrounds is not installed";
        host = std::make_unique<PictureHost>(photo);
        // The look stores the host's address, so the host has to outlive it; the order of the
        // members sees to that, as they are destroyed in reverse.
        look.emplace(*host, 1);
        scene = std::make_unique<Preview>(nullptr, host.get());
        view = std::make_unique<PreviewView>(host.get(), scene.get(), nullptr);
        QObject::connect(view.get(), &PreviewView::geometryChanged,
                         [this](RedrawReason reason) { reasons.push_back(reason); });
        view->setFixedSize(640, 480);
        view->show();
        // A new photo starts fitted, a moment after the view is made.
        ASSERT_TRUE(WaitUntil([&] { return scene->ZoomFactor() > 0; }));
        DeliverPostedEvents();
    }
    void TearDown() override {
        // The view was built on the scene, so it goes first. Dropping it here also ends its
        // signals before the list of reasons, declared after it and so destroyed earlier, is gone.
        view.reset();
        scene.reset();
    }

    QWidget* Viewport() { return view->viewport(); }
    // The photo point at the viewport's centre, where centerOn puts its point.
    QPointF Centre() {
        return view->mapToScene(QPoint(Viewport()->width() / 2, Viewport()->height() / 2));
    }
    // A zoom, and the scroll bars it brings laid out.
    void Zoom(double z) {
        view->setZoomLevel(z);
        DeliverPostedEvents();
    }

    std::unique_ptr<PictureHost> host;
    std::optional<LiveLook> look;
    std::unique_ptr<Preview> scene;
    std::unique_ptr<PreviewView> view;
    std::vector<RedrawReason> reasons;
};

TEST_F(PreviewViewTest, ZoomStepsGoToTheNeighbouringListedFactor) {
    struct Row {
        double from, in, out;
    };
    // Each start is tried in both directions. 0.7 is not a listed factor, so it goes to the
    // nearest one on either side, 1 and 0.6667. At the ends the factor stays put: 32 in gives 32
    // and 0.01 out gives 0.01.
    Row const rows[] = {{0.5, 0.6667, 0.3333}, {0.7, 1, 0.6667}, {1, 2, 0.6667},
                        {32, 32, 16},          {16, 32, 12},     {0.01, 0.015, 0.01},
                        {0.015, 0.02, 0.01}};
    for (Row const& row : rows) {
        view->setZoomLevel(row.from);
        view->ZoomIn();
        EXPECT_DOUBLE_EQ(scene->ZoomFactor(), row.in) << "in from " << row.from;
        EXPECT_DOUBLE_EQ(view->transform().m11(), row.in);
        EXPECT_DOUBLE_EQ(view->transform().m22(), row.in);
        // Starts over, since the step in has moved the zoom: from 0.5 it now stands at 0.6667, and
        // a step out from there would not test this row.
        view->setZoomLevel(row.from);
        view->ZoomOut();
        EXPECT_DOUBLE_EQ(scene->ZoomFactor(), row.out) << "out from " << row.from;
    }
    EXPECT_FALSE(view->InFitMode());
    EXPECT_EQ(reasons.back(), kRedrawGeometry);
}

TEST_F(PreviewViewTest, FitShowsTheWholePhotoNeverEnlargedAndFollowsResizes) {
    struct Row {
        int layerWidth, layerHeight, viewWidth, viewHeight;
    };
    // For 4000 x 3000 the width allows 800 / 4000 = 0.2, 400 x 300 is held at 1, and the tall 3000
    // x 4000 is bound by its height. The last row has to stay 900 x 600, because the resize steps
    // after the loop count on that layer.
    Row const rows[] = {
        {4000, 3000, 820, 645}, {400, 300, 820, 645}, {3000, 4000, 640, 480}, {900, 600, 640, 480}};
    for (Row const& row : rows) {
        host->layer = IntRect(0, 0, row.layerWidth, row.layerHeight);
        view->NewImage();
        view->setFixedSize(row.viewWidth, row.viewHeight);
        view->ZoomFit();
        int const nameHeight = scene->NameSize().height();
        double const expected =
            std::min({(row.viewWidth - 20.0) / row.layerWidth,
                      (row.viewHeight - 25.0 - nameHeight) / row.layerHeight, 1.0});
        EXPECT_DOUBLE_EQ(scene->ZoomFactor(), expected) << row.layerWidth << "x" << row.layerHeight;
        EXPECT_TRUE(view->InFitMode());
    }
    // A name 15 pixels high on 4000 x 3000 in 820 x 645 fits at 0.2.
    EXPECT_DOUBLE_EQ(std::min((820 - 20.0) / 4000, (645 - 25.0 - 15) / 3000), 0.2);

    // Still in fit mode, so the resize alone has to fit again, with no call to ZoomFit. With a
    // name 15 pixels high the limits are 480 / 900 = 0.533 and 360 / 600 = 0.6, and the smaller
    // wins.
    view->setFixedSize(500, 400);
    ASSERT_TRUE(WaitUntil([&] { return view->size() == QSize(500, 400); }));
    DeliverPostedEvents();
    EXPECT_DOUBLE_EQ(scene->ZoomFactor(),
                     std::min((500 - 20.0) / 900, (400 - 25.0 - scene->NameSize().height()) / 600));
    // A chosen zoom ends fit mode, and the next resize must then leave the factor at 2, where
    // fitting would have brought it below 1.
    view->setZoomLevel(2);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 30);
    EXPECT_FALSE(view->InFitMode());
    view->setFixedSize(640, 480);
    ASSERT_TRUE(WaitUntil([&] { return view->size() == QSize(640, 480); }));
    DeliverPostedEvents();
    EXPECT_DOUBLE_EQ(scene->ZoomFactor(), 2);
}

TEST_F(PreviewViewTest, ToolsSetDragModeAndCursorAndModifierKeysSwitchTheToolInEffect) {
    view->useHandDrag();
    EXPECT_EQ(view->dragMode(), QGraphicsView::ScrollHandDrag);
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::OpenHandCursor);
    Key(view.get(), QEvent::KeyPress, Qt::Key_Control);
    EXPECT_EQ(view->CurrentTool(), PreviewView::kZoomIn);
    EXPECT_EQ(view->dragMode(), QGraphicsView::NoDrag);
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::BitmapCursor);
    // Bitmap cursors all report the same shape, so the hot spot tells them apart: (6, 5) while
    // zooming in, (8, 8) for the in-preview tool.
    EXPECT_EQ(Viewport()->cursor().hotSpot(), QPoint(6, 5));
    Key(view.get(), QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_EQ(view->CurrentTool(), PreviewView::kHand);
    EXPECT_EQ(view->dragMode(), QGraphicsView::ScrollHandDrag);

    view->useInPreviewTool();
    EXPECT_EQ(view->SelectedTool(), PreviewView::kInPreview);
    EXPECT_EQ(Viewport()->cursor().hotSpot(), QPoint(8, 8));
    Key(view.get(), QEvent::KeyPress, Qt::Key_Control);
    EXPECT_EQ(view->CurrentTool(), PreviewView::kInPreview) << "Command works on the hand only";
    // Control is still down here, as it was not released, and Alt must switch the tool all the
    // same. Releasing Alt goes back to the selected tool.
    Key(view.get(), QEvent::KeyPress, Qt::Key_Alt);
    EXPECT_EQ(view->CurrentTool(), PreviewView::kZoomOut);
    Key(view.get(), QEvent::KeyRelease, Qt::Key_Alt);
    EXPECT_EQ(view->CurrentTool(), PreviewView::kInPreview);
    EXPECT_EQ(view->dragMode(), QGraphicsView::NoDrag);

    view->useZoomTool();
    EXPECT_EQ(view->SelectedTool(), PreviewView::kZoomIn);
    view->spacePressed();
    EXPECT_EQ(view->CurrentTool(), PreviewView::kHand);
    EXPECT_EQ(view->dragMode(), QGraphicsView::ScrollHandDrag);
    view->spaceReleased();
    EXPECT_EQ(view->CurrentTool(), PreviewView::kZoomIn);
    EXPECT_EQ(view->dragMode(), QGraphicsView::NoDrag);
}

TEST_F(PreviewViewTest, WheelZoomsAboutTheCursor) {
    Zoom(1);
    QPoint const cursor(150, 120);
    QPointF const anchor = view->mapToScene(cursor);
    struct Row {
        int delta;
        double factor;
    };
    // A notch of 120 divides the zoom by 0.9, a notch back multiplies it by 0.9, and a delta of 0
    // counts as a turn forward. The factor runs 1, 1.111, 1, 1.111.
    for (Row const row :
         {Row{120, 1.1111111111111112}, Row{-120, 0.9}, Row{0, 1.1111111111111112}}) {
        double const before = scene->ZoomFactor();
        reasons.clear();
        QWheelEvent wheel(QPointF(cursor), QPointF(Viewport()->mapToGlobal(cursor)), QPoint(),
                          QPoint(0, row.delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(Viewport(), &wheel);
        EXPECT_DOUBLE_EQ(scene->ZoomFactor(), before * row.factor);
        // One gesture keeps its anchor under the cursor, to the whole pixels
        // the scroll bars move by.
        QPointF const under = view->mapToScene(cursor);
        EXPECT_NEAR(under.x(), anchor.x(), 2.5 / scene->ZoomFactor());
        EXPECT_NEAR(under.y(), anchor.y(), 2.5 / scene->ZoomFactor());
        ASSERT_FALSE(reasons.empty());
        EXPECT_EQ(reasons.back(), kRedrawGeometry);
    }
    EXPECT_FALSE(view->InFitMode());
}

TEST_F(PreviewViewTest, HandDragScrollsAndShowsTheOriginalWhileHeld) {
    Zoom(1);
    view->useHandDrag();
    int const h = view->horizontalScrollBar()->value();
    int const v = view->verticalScrollBar()->value();
    reasons.clear();
    Mouse(Viewport(), QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(scene->ShowsOriginal());
    Mouse(Viewport(), QEvent::MouseMove, {250, 160}, Qt::NoButton, Qt::LeftButton);
    Mouse(Viewport(), QEvent::MouseButtonRelease, {250, 160}, Qt::LeftButton, Qt::NoButton);
    // The pointer moves 50 left and 40 up, and the photo goes with it, so the scroll values grow
    // by the same amounts.
    EXPECT_EQ(view->horizontalScrollBar()->value(), h + 50);
    EXPECT_EQ(view->verticalScrollBar()->value(), v + 40);
    EXPECT_FALSE(scene->ShowsOriginal());
    EXPECT_FALSE(reasons.empty());

    // With the space bar held the original stays after the release.
    qApp->setProperty("spaceHeld", true);
    Mouse(Viewport(), QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton, Qt::LeftButton);
    Mouse(Viewport(), QEvent::MouseButtonRelease, {300, 200}, Qt::LeftButton, Qt::NoButton);
    // The property belongs to the application and outlasts this test, so it is set back at once;
    // left on, it could change the drags of later tests.
    qApp->setProperty("spaceHeld", false);
    EXPECT_TRUE(scene->ShowsOriginal());
}

TEST_F(PreviewViewTest, ZoomToolClicksStepInAndBandsZoomToTheirArea) {
    Zoom(1);
    view->useZoomTool();
    QPoint const click(320, 240);
    QPointF const clicked = view->mapToScene(click);
    Mouse(Viewport(), QEvent::MouseButtonPress, click, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(view->BandActive());
    Mouse(Viewport(), QEvent::MouseMove, click + QPoint(3, -4), Qt::NoButton, Qt::LeftButton);
    Mouse(Viewport(), QEvent::MouseButtonRelease, click + QPoint(3, -4), Qt::LeftButton,
          Qt::NoButton);
    EXPECT_FALSE(view->BandActive());
    EXPECT_DOUBLE_EQ(scene->ZoomFactor(), 2);
    // A click is a band of 5 pixels or less: centred on its top-left corner.
    EXPECT_NEAR(Centre().x(), clicked.x(), 1);
    // The release lies 4 pixels higher, so the band's top-left corner is (320, 236), and at zoom 1
    // that is 4 photo pixels above the press.
    EXPECT_NEAR(Centre().y(), clicked.y() - 4, 1);

    Zoom(1);
    QPointF const b = view->mapToScene(QPoint(100, 100));
    // Dragged from bottom right to top left, so the view has to sort the corners. The band is 200
    // x 150, and 640 / 200 and 480 / 150 both give 3.2.
    Mouse(Viewport(), QEvent::MouseButtonPress, {300, 250}, Qt::LeftButton, Qt::LeftButton);
    Mouse(Viewport(), QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::LeftButton);
    view->grab().save(OutputPath(QStringLiteral("preview_band.png")));
    Mouse(Viewport(), QEvent::MouseButtonRelease, {100, 100}, Qt::LeftButton, Qt::NoButton);
    // 200 x 150 photo pixels into a 640 x 480 view.
    EXPECT_DOUBLE_EQ(scene->ZoomFactor(), 3.2);
    EXPECT_NEAR(Centre().x(), b.x() + 100, 1);
    EXPECT_NEAR(Centre().y(), b.y() + 75, 1);

    // A band dragged beyond the photo is held to it.
    view->setZoomLevel(0.5);
    Mouse(Viewport(), QEvent::MouseButtonPress, {-50, -40}, Qt::LeftButton, Qt::LeftButton);
    Mouse(Viewport(), QEvent::MouseMove, {700, 600}, Qt::NoButton, Qt::LeftButton);
    QPoint p0;
    QPoint p1;
    view->GetGoodDragPoints(p0, p1);
    QRect const photo = view->mapFromScene(view->sceneRect()).boundingRect();
    EXPECT_EQ(p0, photo.topLeft());
    EXPECT_EQ(p1, photo.bottomRight());
    Mouse(Viewport(), QEvent::MouseButtonRelease, {700, 600}, Qt::LeftButton, Qt::NoButton);
}

// A control placed over the photo, which takes the clicks on it.
class ClickTaker : public QGraphicsRectItem {
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    int presses = 0;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override {
        ++presses;
        // Accepting the press keeps it with this item. The inherited handler ignores a press on an
        // item that is neither selectable nor movable, and it would pass on.
        e->accept();
    }
};

TEST_F(PreviewViewTest, InPreviewToolLeavesClicksOnControlsToThem) {
    Zoom(1);
    view->useInPreviewTool();
    auto* control = new ClickTaker(Centre().x() - 20, Centre().y() - 20, 40, 40);
    scene->addItem(control);
    QPoint const middle(Viewport()->width() / 2, Viewport()->height() / 2);
    Mouse(Viewport(), QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(control->presses, 1);
    EXPECT_FALSE(scene->ShowsOriginal());
    Mouse(Viewport(), QEvent::MouseButtonRelease, middle, Qt::LeftButton, Qt::NoButton);

    // This point is far from the control, which at zoom 1 spans 40 pixels around the middle, so
    // the press reaches the photo and shows the original until the release.
    Mouse(Viewport(), QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(control->presses, 1);
    EXPECT_TRUE(scene->ShowsOriginal());
    Mouse(Viewport(), QEvent::MouseButtonRelease, {20, 20}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(scene->ShowsOriginal());
}

TEST_F(PreviewViewTest, OptionClickZoomsOutAboutThePoint) {
    Zoom(2);
    ASSERT_DOUBLE_EQ(scene->ZoomFactor(), 2);
    view->useHandDrag();
    Key(view.get(), QEvent::KeyPress, Qt::Key_Alt);
    ASSERT_EQ(view->CurrentTool(), PreviewView::kZoomOut);
    QPoint const click(320, 240);
    QPointF const clicked = view->mapToScene(click);
    Mouse(Viewport(), QEvent::MouseButtonPress, click, Qt::LeftButton, Qt::LeftButton);
    ASSERT_DOUBLE_EQ(scene->ZoomFactor(), 2);
    Mouse(Viewport(), QEvent::MouseButtonRelease, click, Qt::LeftButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(scene->ZoomFactor(), 1);
    EXPECT_NEAR(Centre().x(), clicked.x(), 1.5);
    EXPECT_NEAR(Centre().y(), clicked.y(), 1.5);
    Key(view.get(), QEvent::KeyRelease, Qt::Key_Alt);
    EXPECT_EQ(view->CurrentTool(), PreviewView::kHand);
}

TEST_F(PreviewViewTest, RecentringAndOneToOneLeaveFitMode) {
    view->ZoomOneToOne();
    EXPECT_DOUBLE_EQ(scene->ZoomFactor(), 1);
    view->ZoomFit();
    reasons.clear();
    Zoom(2);
    // The zoom of 2 matters: the view then covers at most 320 x 240 photo pixels, so its centre
    // can reach (225, 450). At 1 the photo's left edge would stop it at about 320.
    view->recenterView(0.25, 0.75);
    QRectF const photo = scene->sceneRect();
    EXPECT_NEAR(Centre().x(), 0.25 * photo.width(), 1);
    EXPECT_NEAR(Centre().y(), 0.75 * photo.height(), 1);
    EXPECT_FALSE(view->InFitMode());
    EXPECT_EQ(reasons.back(), kRedrawGeometry);
}

TEST_F(PreviewViewTest, DroppedUrlsAreForwardedOnlyWhereDropsAreAccepted) {
    QList<QUrl> dropped;
    QObject::connect(view.get(), &PreviewView::droppedData,
                     [&](QList<QUrl> urls) { dropped = urls; });
    view->setAcceptDrops(true);
    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile(QStringLiteral("/photos/a.jpg"))});
    QMimeData text;
    text.setText(QStringLiteral("no photo"));
    struct Row {
        bool accepting;
        QMimeData* data;
        bool taken;
    };
    // A drop is taken only if the view accepts drops and the data carries URLs; each of the other
    // two rows lacks one of these.
    for (Row const row :
         {Row{true, &urls, true}, Row{true, &text, false}, Row{false, &urls, false}}) {
        view->setAcceptDrops(row.accepting);
        dropped.clear();
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, row.data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &enter);
        EXPECT_EQ(enter.isAccepted(), row.taken);
        // Sent even after a refused enter event, which a real drag would not do, so the drop
        // handler has to refuse by itself.
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, row.data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &drop);
        ASSERT_EQ(dropped.size(), row.taken ? 1 : 0);
        if (row.taken) {
            EXPECT_EQ(dropped.front().toLocalFile(), QStringLiteral("/photos/a.jpg"));
        }
    }
}

}  // namespace
