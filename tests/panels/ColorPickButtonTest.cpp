/*
 * Tests a button that picks a colour from a graphics view while presses on its neighbours are held
 * back. The fixture puts the view, a plain button and the pick button into one window and turns
 * the pick button's signals into a log of strings. A pick starts when GetColor is invoked and ends
 * with a mouse release, whether over the view or over another widget. The installed pixel source
 * is asked for a colour when the release lands on the view's viewport.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QPushButton>
#include <string>
#include <vector>

#include "panels/ColorPickButton.h"
#include "panels/PanelsTestSupport.h"
#include "panels/PreviewPixelSource.h"

namespace {

using namespace panels_test;

QColor const kSceneColor(10, 200, 30);

// Answers for the preview and remembers where it was asked.
class FixedPixelSource : public PreviewPixelSource {
public:
    std::optional<QRgb> PixelAt(QGraphicsView& view, QPoint at) override {
        asked.push_back(at);
        lastView = &view;
        // This differs from kSceneColor, so a test that receives (1, 2, 3) knows the colour came
        // from this source and not from the scene.
        return qRgb(1, 2, 3);
    }
    std::vector<QPoint> asked;
    QGraphicsView* lastView = nullptr;
};

class ColorPickButtonTest : public testing::Test {
protected:
    void SetUp() override {
        scene.setSceneRect(0, 0, 200, 200);
        scene.addRect(0, 0, 200, 200, Qt::NoPen, kSceneColor);
        view = new QGraphicsView(&scene);
        view->setFixedSize(220, 220);
        other = new QPushButton("Other");
        auto* const layout = new QHBoxLayout(&window);
        layout->addWidget(view);
        layout->addWidget(other);
        layout->addWidget(&button);
        window.show();
        QApplication::processEvents();
        QObject::connect(&button, &ColorPickButton::ChangeShowOriginal,
                         [this](bool show) { log.push_back(show ? "original" : "processed"); });
        QObject::connect(&button, &ColorPickButton::colorSelected, [this](int level, QRgb c) {
            log.push_back("picked " + std::to_string(level));
            picked = c;
        });
    }
    // The installed sources are locals of the test bodies and are gone by now, so a pointer to one
    // must not stay behind for the next test.
    void TearDown() override { SetPreviewPixelSource(nullptr); }

    void StartPick() { ASSERT_TRUE(QMetaObject::invokeMethod(&button, "GetColor")); }
    // A release where the pointer is; the button sees it through the application.
    void ReleaseOver(QWidget* widget, QPoint at) {
        SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    QGraphicsScene scene;
    QWidget window;
    QGraphicsView* view;
    QPushButton* other;
    // The layout makes this member a child of the window. Declared after the window, it is
    // destroyed first and leaves its parent before the window deletes its remaining children.
    ColorPickButton button{-1};
    std::vector<std::string> log;
    QRgb picked = 0;
};

TEST_F(ColorPickButtonTest, APickReleasedOverThePreviewReadsThePreviewsPixel) {
    FixedPixelSource source;
    SetPreviewPixelSource(&source);
    StartPick();
    EXPECT_TRUE(button.Picking());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"original"}));

    // Presses and moves elsewhere are swallowed while picking.
    SendMouse(other, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(other->isDown());

    ReleaseOver(view->viewport(), {40, 50});
    EXPECT_FALSE(button.Picking());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The display returns to processed before the colour is reported; -1 is the level the button
    // was built with.
    EXPECT_EQ(log, (std::vector<std::string>{"original", "processed", "picked -1"}));
    EXPECT_EQ(picked, qRgb(1, 2, 3));
    ASSERT_EQ(source.asked.size(), 1u);
    EXPECT_EQ(source.asked[0], QPoint(40, 50));
    EXPECT_EQ(source.lastView, view);
}

TEST_F(ColorPickButtonTest, APickReleasedElsewherePicksNothingButEndsThePick) {
    FixedPixelSource source;
    SetPreviewPixelSource(&source);
    StartPick();
    ReleaseOver(other, {5, 5});
    EXPECT_FALSE(button.Picking());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"original", "processed"}));
    EXPECT_TRUE(source.asked.empty());

    // Idle again: events pass untouched.
    SendMouse(other, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(other->isDown());
    SendMouse(other, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
}

TEST_F(ColorPickButtonTest, TheViewSourceReadsWhatTheSceneShows) {
    ViewPixelSource source;
    std::optional<QRgb> const pixel = source.PixelAt(*view, {60, 60});
    ASSERT_TRUE(pixel.has_value());
    EXPECT_EQ(QColor(*pixel), kSceneColor);
    // x = -1 lies left of the viewport, where the source has to answer with nothing.
    EXPECT_FALSE(source.PixelAt(*view, {-1, 60}).has_value());
}

}  // namespace
