/*
 * Checks a ThumbnailWidget through its rectangles, the centres it signals and the pixels of a
 * grab. The host claims a layer size, NewImage makes the widget take it up, and from then on a
 * footprint given in photo pixels is turned into a red frame in widget pixels, while clicks are
 * turned back into fractions of the photo. The last test joins the widget to a real view in both
 * directions: the scene's rectangle moves the frame, and a click in the widget scrolls the view.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <memory>

#include "preview/OnlyOnce.h"
#include "preview/Preview.h"
#include "preview/PreviewView.h"
#include "preview/PreviewViewKit.h"
#include "preview/ThumbnailWidget.h"

namespace {

using namespace preview_view_test;

QRgb const kRed = qRgb(255, 74, 74);

void Mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

class ThumbnailWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        photo = Photo(QStringLiteral("LadyBird.jpg"), 900);
        ASSERT_NE(photo, nullptr) << "mate-backgrounds is not installed";
        host = std::make_unique<PictureHost>(photo);
        look.emplace(*host, 1);
        navigator = std::make_unique<ThumbnailWidget>(host.get());
        QObject::connect(navigator.get(), &ThumbnailWidget::viewRecentered,
                         [this](double x, double y) {
                             centres.push_back({x, y});
                         });
        navigator->show();
    }
    // A grab paints the widget there and then, so it also serves to trigger a paint. The RGB32
    // format makes pixels opaque, as qRgb does, so colours can be compared whole.
    QImage Grab() { return navigator->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Whether any of the pixels around p is the frame's red.
    bool RedNear(QImage const& image, QPoint p) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (image.pixel(p + QPoint(dx, dy)) == kRed) return true;
            }
        }
        return false;
    }

    std::shared_ptr<Image<unsigned char>> photo;
    std::unique_ptr<PictureHost> host;
    std::optional<LiveLook> look;
    std::unique_ptr<ThumbnailWidget> navigator;
    std::vector<QPointF> centres;
};

TEST_F(ThumbnailWidgetTest, PhotoIsScaledIntoTheFrameAndCentred) {
    struct Row {
        int width, height;
        QRect photo;
    };
    // A 98 x 98 contents rectangle gives a 97 x 97 canvas; the rectangle
    // reaches one past the photo's last pixel on each side.
    Row const rows[] = {{4000, 3000, QRect(QPoint(0, 12), QPoint(97, 84))},
                        {1000, 10, QRect(QPoint(0, 47), QPoint(97, 49))},
                        {60, 40, QRect(QPoint(18, 28), QPoint(78, 68))},
                        // 900 / (900 / 97) truncates to 96.
                        {900, 600, QRect(QPoint(0, 16), QPoint(96, 80))}};
    ASSERT_EQ(navigator->contentsRect(), QRect(1, 1, 98, 98));
    // For 4000 x 3000 the scale is 4000 / 97 = 41.24, so 3000 becomes 72 rows, starting at (97 -
    // 72) / 2 = 12. The 60 x 40 photo is not enlarged, and the 10 rows of the wide strip, less
    // than one when scaled, are expected as 2.
    for (Row const& row : rows) {
        host->layer = IntRect(0, 0, row.width, row.height);
        navigator->NewImage();
        EXPECT_TRUE(navigator->HasCanvasPicture());
        EXPECT_EQ(navigator->PhotoRectangle(), row.photo) << row.width << "x" << row.height;
        QRect const& p = row.photo;
        // A new photo starts with the frame around all of it; for the first row that is 98 x 73
        // from (0, 12).
        EXPECT_EQ(navigator->CurrentRectangle(),
                  QRectF(p.left(), p.top(), p.right() + 1 - p.left(), p.bottom() + 1 - p.top()));
    }
    // Gray bands above and below a wide photo.
    QImage const grab = Grab();
    EXPECT_EQ(grab.pixel(50, 5), qRgb(192, 192, 192));
    EXPECT_EQ(grab.pixel(50, 94), qRgb(192, 192, 192));
}

TEST_F(ThumbnailWidgetTest, RedFrameFollowsThePreviewsFootprintInsideTheFrame) {
    host->layer = IntRect(0, 0, 4000, 3000);
    navigator->NewImage();
    // The left half of the photo: sx = 98 / 4000, sy = 73 / 3000.
    navigator->setCurrentRectangle(QRectF(0, 0, 2000, 3000));
    // 2000 x 98 / 4000 gives 49 and 3000 x 73 / 3000 gives 73. The photo starts at (0, 12), and
    // the border of 1 around the contents makes that (1, 13).
    EXPECT_EQ(navigator->CurrentRectangle(), QRectF(1, 13, 49, 73));
    QImage grab = Grab();
    EXPECT_TRUE(RedNear(grab, {25, 13}));
    EXPECT_TRUE(RedNear(grab, {50, 50}));
    EXPECT_TRUE(RedNear(grab, {25, 86}));
    EXPECT_FALSE(RedNear(grab, {25, 50}));
    EXPECT_FALSE(RedNear(grab, {75, 50}));

    // A footprint beyond the photo is drawn one pixel inside the contents.
    navigator->setCurrentRectangle(QRectF(-1000, -1000, 10000, 10000));
    grab = Grab();
    // The contents run from 1 to 98, so the frame held inside them lies at 2 and 97.
    EXPECT_TRUE(RedNear(grab, {2, 50}));
    EXPECT_TRUE(RedNear(grab, {97, 50}));
    EXPECT_TRUE(RedNear(grab, {50, 2}));
    EXPECT_TRUE(RedNear(grab, {50, 97}));
    EXPECT_FALSE(RedNear(grab, {50, 50}));
}

TEST_F(ThumbnailWidgetTest, ClicksAndDragsRecentreThePreview) {
    host->layer = IntRect(0, 0, 60, 40);
    navigator->NewImage();
    QRect const p = navigator->PhotoRectangle();
    // The 60 x 40 photo lies at 18 to 78 by 28 to 68, so this is (48, 48), halfway both ways.
    QPoint const centre((p.left() + p.right()) / 2, (p.top() + p.bottom()) / 2);
    Mouse(navigator.get(), QEvent::MouseButtonPress, centre, Qt::LeftButton);
    // An x of 5 is left of the photo and is held to 0; (95, 95) is beyond its far corner and is
    // held to 1. The move with no button held must signal nothing.
    Mouse(navigator.get(), QEvent::MouseMove, {5, centre.y()}, Qt::LeftButton);
    Mouse(navigator.get(), QEvent::MouseMove, {95, 95}, Qt::LeftButton);
    Mouse(navigator.get(), QEvent::MouseMove, {50, 50}, Qt::NoButton);
    ASSERT_EQ(centres.size(), 3u);
    EXPECT_EQ(centres[0], QPointF(0.5, 0.5));
    EXPECT_EQ(centres[1], QPointF(0.0, 0.5));
    EXPECT_EQ(centres[2], QPointF(1.0, 1.0));
}

TEST_F(ThumbnailWidgetTest, PaintWaitsWhileAnotherGuardedSectionRuns) {
    {
        // While this guard lives, a paint must not fetch the picture; the paint after the block
        // does.
        OnlyOnce const busy;
        Grab();
        EXPECT_FALSE(navigator->HasCanvasPicture());
    }
    Grab();
    EXPECT_TRUE(navigator->HasCanvasPicture());
}

TEST_F(ThumbnailWidgetTest, FailedReadLeavesNoPictureAndSaysSo) {
    BoxCloser closer;
    host->failReadsWith = kZkOutOfMemory;
    navigator->NewImage();
    EXPECT_FALSE(navigator->HasCanvasPicture());
    ASSERT_TRUE(WaitUntil([&] { return closer.closed > 0; }));
    EXPECT_EQ(closer.text, PreviewErrorException(kZkOutOfMemory).message);
    EXPECT_EQ(closer.parent, navigator.get());
    host->failReadsWith = kZkSuccess;
    navigator->NewImage();
    EXPECT_TRUE(navigator->HasCanvasPicture());
}

// The navigator beside a view, wired as the dialog wires them.
TEST_F(ThumbnailWidgetTest, FollowsTheViewAndRecentresIt) {
    Preview scene(nullptr, host.get());
    PreviewView view(host.get(), &scene, nullptr);
    QObject::connect(&scene, &Preview::CurrentRectangleChanged, navigator.get(),
                     &ThumbnailWidget::setCurrentRectangle);
    QObject::connect(navigator.get(), &ThumbnailWidget::viewRecentered, &view,
                     &PreviewView::recenterView);
    view.setFixedSize(640, 480);
    view.show();
    // The first fit comes a moment after the view is made; a zoom set before it could be
    // overruled.
    ASSERT_TRUE(WaitUntil([&] { return scene.ZoomFactor() > 0; }));
    DeliverPostedEvents();
    navigator->NewImage();
    view.setZoomLevel(2);
    view.recenterView(0.25, 0.5);
    view.grab();
    // The viewport's width in photo pixels, around a quarter of the photo's width.
    QRectF const frame = navigator->CurrentRectangle();
    double const width = scene.sceneRect().width();
    double const sx = navigator->PhotoRectangle().width() / width;
    EXPECT_NEAR(frame.width(), sx * view.viewport()->width() / 2, 1);
    // With the photo 97 pixels wide here, a quarter is 24.25, plus the border of 1.
    EXPECT_NEAR(frame.center().x(), 1 + sx * width / 4, 1);

    QImage const grab = Grab();
    grab.save(OutputPath(QStringLiteral("navigator.png")));
    EXPECT_TRUE(RedNear(grab, frame.topLeft().toPoint() + QPoint(5, 0)));

    // A click at three quarters of the picture's width centres the view there.
    QRect const p = navigator->PhotoRectangle();
    int const cx = (p.left() + p.right()) / 2;
    // The photo spans 0 to 96, so cx is 48 and the click lands at 48 + 24 = 72, and 72 / 96 is
    // 0.75.
    QPoint const click(cx + p.width() / 4, (p.top() + p.bottom()) / 2);
    Mouse(navigator.get(), QEvent::MouseButtonPress, click, Qt::LeftButton);
    QPointF const centre =
        view.mapToScene(QPoint(view.viewport()->width() / 2, view.viewport()->height() / 2));
    EXPECT_NEAR(centre.x(), width * centres.back().x(), 1);
    EXPECT_NEAR(centres.back().x(), 0.75, 0.01);
}

}  // namespace
