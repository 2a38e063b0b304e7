#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "effects/layers/LayerPictureFaultWords.h"
#include "framework/ParameterKey.h"
#include "framework/SettingsKeys.h"
#include "preview/DropShadow.h"
#include "preview/Preview.h"
#include "preview/PreviewMatte.h"
#include "preview/PreviewTile.h"
#include "preview/PreviewView.h"
#include "preview/PreviewViewKit.h"
#include "preview/ProgressBarGeometry.h"

namespace {

using namespace preview_view_test;

// The frame around the viewport, in the view's grab.
constexpr int kFrame = 1;

// A shown 640 x 480 view of the scene over the Color Film look of a
// picture, fitted.
class PreviewSceneTest : public ::testing::Test {
protected:
    void Show(std::shared_ptr<Image<unsigned char>> picture) {
        host = std::make_unique<PictureHost>(std::move(picture));
        look.emplace(*host, 1);
        // A look that shows: grain, border, halation, vignette, dust, warmth.
        FilterParameters& look = pGenFilter->currentParameters;
        look.SetParameter("CGst"_key, 40.0);
        look.SetParameter("CFbo"_key, 40);
        look.SetParameter("IRho"_key, 40);
        look.SetParameter("EXva"_key, 60);
        look.SetParameter("EXda"_key, 40);
        look.SetParameter("DSst"_key, 60);
        look.SetParameter("DSss"_key, 60);
        look.SetParameter("CFwa"_key, 60);
        look.SetParameter("CFsb"_key, -60);
        scene = std::make_unique<Preview>(nullptr, host.get());
        view = std::make_unique<PreviewView>(host.get(), scene.get(), nullptr);
        // A new view fits the photo on a timer of its own, which would cancel a
        // render started before it fires: this later one tells when it has.
        viewFitted = false;
        QTimer::singleShot(1, view.get(), [this] { viewFitted = true; });
        QObject::connect(scene.get(), &Preview::PreviewProcessingDone, [this] { ++done; });
        // As the dialog does: a new geometry or a dropped render asks for a redraw.
        auto const redraw = [this] {
            if (redrawOnChange) QTimer::singleShot(10, scene.get(), &Preview::RunFilterStep1);
        };
        QObject::connect(view.get(), &PreviewView::geometryChanged, scene.get(), [this, redraw] {
            scene->abortRendering();
            redraw();
        });
        QObject::connect(scene.get(), &Preview::forcePipelineRerun, scene.get(), redraw);
        view->setFixedSize(640, 480);
        view->show();
        ASSERT_TRUE(WaitUntil([&] { return scene->ZoomFactor() > 0 && viewFitted; }));
        DeliverPostedEvents();
    }
    void ShowPhoto() {
        auto photo = Photo(QStringLiteral("LadyBird.jpg"), 900);
        ASSERT_NE(photo, nullptr) << "mate-backgrounds is not installed";
        Show(photo);
    }
    void TearDown() override {
        view.reset();
        scene.reset();
    }

    // Renders the look and waits until the progress bar is gone.
    void Render() {
        int const before = done;
        scene->RunFilterStep1();
        ASSERT_TRUE(WaitUntil([&] { return done > before; }));
        ASSERT_TRUE(WaitUntil([&] { return !scene->ProgressShown(); }));
    }
    QImage Grab() { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The photo's rectangle in the grab: the zoomed size, centred in the viewport.
    QRect PhotoRect() {
        Vector2<int> const size = PreviewTile::CalculatePreviewSize(scene->ZoomFactor(), 3);
        QSize const port = view->viewport()->size();
        return QRect(kFrame + (port.width() - size.x) / 2, kFrame + (port.height() - size.y) / 2,
                     size.x, size.y);
    }

    std::unique_ptr<PictureHost> host;
    std::optional<LiveLook> look;
    std::unique_ptr<Preview> scene;
    std::unique_ptr<PreviewView> view;
    int done = 0;
    bool redrawOnChange = true;
    bool viewFitted = false;
};

TEST_F(PreviewSceneTest, ZoomIsClampedAndAnnounced) {
    ShowPhoto();
    std::vector<double> announced;
    QObject::connect(scene.get(), &Preview::CurrentZoomChanged,
                     [&](double zoom) { announced.push_back(zoom); });
    struct Row {
        int width, height;
        double asked, kept;
    };
    Row const rows[] = {{900, 600, 100, 32},
                        {900, 600, 0.001, 0.01},
                        {900, 600, 0.5, 0.5},
                        {100, 200, 0.01, 0.03},
                        {200, 100, 0.01, 0.03}};
    for (Row const& row : rows) {
        host->layer = IntRect(0, 0, row.width, row.height);
        scene->NewImage();
        scene->setZoomFactor(row.asked);
        EXPECT_DOUBLE_EQ(scene->ZoomFactor(), row.kept) << row.asked;
        ASSERT_FALSE(announced.empty());
        EXPECT_DOUBLE_EQ(announced.back(), row.kept);
    }
}

TEST_F(PreviewSceneTest, SplitModesShowTheUnprocessedHalfBesideTheLook) {
    ShowPhoto();
    Render();
    QImage const processed = Grab();
    scene->setShowOriginal(true);
    QImage const original = Grab();
    scene->setShowOriginal(false);
    processed.save(OutputPath(QStringLiteral("preview_split_0.png")));
    original.save(OutputPath(QStringLiteral("preview_original.png")));

    QRect const photo = PhotoRect();
    int changed = 0;
    int samples = 0;
    for (int y = photo.top() + 2; y < photo.bottom() - 2; y += 9) {
        for (int x = photo.left() + 2; x < photo.right() - 2; x += 9) {
            ++samples;
            QColor const a = original.pixelColor(x, y);
            QColor const b = processed.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                    std::abs(a.blue() - b.blue()) >
                12) {
                ++changed;
            }
        }
    }
    EXPECT_GT(changed, samples / 4) << "the look shows";

    int const w = photo.width();
    int const h = photo.height();
    int const x0 = photo.left();
    int const y0 = photo.top();
    for (SPLITMODE mode : {kSplitTop, kSplitLeft, kSplitBottom, kSplitRight}) {
        scene->setSplitMode(mode);
        QImage const split = Grab();
        split.save(OutputPath(QStringLiteral("preview_split_%1.png").arg(int(mode))));
        for (int y = y0 + 1; y < y0 + h - 1; y += 7) {
            for (int x = x0 + 1; x < x0 + w - 1; x += 7) {
                bool const vertical = mode == kSplitLeft || mode == kSplitRight;
                int const along = vertical ? x - x0 : y - y0;
                int const half = vertical ? w / 2 : h / 2;
                if (std::abs(along - half) <= 1) continue;
                bool const firstHalf = along < half;
                bool const unprocessed =
                    (mode == kSplitTop || mode == kSplitLeft) ? firstHalf : !firstHalf;
                QImage const& expected = unprocessed ? original : processed;
                ASSERT_EQ(split.pixel(x, y), expected.pixel(x, y))
                    << "mode " << int(mode) << " at " << x << "," << y;
            }
        }
        QPoint const onLine = (mode == kSplitLeft || mode == kSplitRight)
                                  ? QPoint(x0 + w / 2, y0 + h / 3)
                                  : QPoint(x0 + w / 3, y0 + h / 2);
        EXPECT_EQ(split.pixel(onLine), QColor(Qt::gray).rgb()) << "mode " << int(mode);
    }
}

TEST_F(PreviewSceneTest, SurroundShadowAndNameFrameThePhoto) {
    ShowPhoto();
    Render();
    QImage const grab = Grab();
    QRect const photo = PhotoRect();
    int const y = photo.center().y();
    EXPECT_EQ(grab.pixel(kFrame + 2, kFrame + 2), qRgb(191, 191, 191));
    // The shadow darkens toward the photo: 144 beside it, 190 fourteen pixels out.
    EXPECT_EQ(grab.pixel(photo.left() - 1, y), qRgb(144, 144, 144));
    EXPECT_EQ(grab.pixel(photo.center().x(), photo.top() - 14), qRgb(190, 190, 190));
    EXPECT_EQ(grab.pixel(photo.right() + 1, y), qRgb(144, 144, 144));
    EXPECT_EQ(grab.pixel(photo.center().x(), photo.bottom() + 1), qRgb(144, 144, 144));
    EXPECT_EQ(grab.pixel(photo.center().x(), photo.top() - 1), qRgb(144, 144, 144));

    // The name sits in the band under the photo.
    int const bandTop = kFrame + view->viewport()->height() - 1 - scene->NameSize().height();
    ASSERT_GT(bandTop, photo.bottom());
    int dark = 0;
    for (int row = bandTop; row < kFrame + view->viewport()->height(); ++row) {
        for (int x = kFrame; x < kFrame + view->viewport()->width(); ++x) {
            if (qGray(grab.pixel(x, row)) < 90) ++dark;
        }
    }
    EXPECT_GT(dark, 20);
}

TEST_F(PreviewSceneTest, MatteShowsUnderTransparentParts) {
    // The unprocessed picture, so that the look leaves the colours alone.
    redrawOnChange = false;
    Show(HalfTransparent(600, 400));
    struct Row {
        int matte;
        QString colour;
        QRgb expected;
    };
    Row const rows[] = {{1, {}, qRgb(0, 0, 0)},
                        {2, {}, QColor(Qt::gray).rgb()},
                        {3, {}, qRgb(255, 255, 255)},
                        {4, {}, qRgb(0, 255, 255)},
                        {4, QStringLiteral("RGB: 10 20 30 "), qRgb(10, 20, 30)},
                        {9, {}, qRgb(191, 191, 191)}};
    QSettings settings;
    settings.beginGroup(FILTER_DIALOG_GROUP);
    QRect const photo = PhotoRect();
    QPoint const transparent(photo.left() + photo.width() / 4, photo.center().y());
    QPoint const opaque(photo.left() + 3 * photo.width() / 4, photo.center().y());
    for (Row const& row : rows) {
        settings.setValue(PREVIEW_MATTE_STR, row.matte);
        if (row.colour.isEmpty()) {
            settings.remove(CUSTOM_BACKGROUND_COLOR_STR);
        } else {
            settings.setValue(CUSTOM_BACKGROUND_COLOR_STR, row.colour);
        }
        settings.sync();
        QImage const grab = Grab();
        EXPECT_EQ(grab.pixel(transparent), row.expected) << "matte " << row.matte;
        EXPECT_EQ(grab.pixel(opaque), qRgb(200, 30, 30));
    }

    // The checkerboard: 8-pixel squares of the two colours from the viewport's origin.
    settings.setValue(PREVIEW_MATTE_STR, 0);
    settings.sync();
    QImage const grab = Grab();
    grab.save(OutputPath(QStringLiteral("preview_matte.png")));
    for (QPoint p : {QPoint(100, 150), QPoint(108, 150), QPoint(108, 158), QPoint(60, 71)}) {
        QPoint const port = p - QPoint(kFrame, kFrame);
        bool const first = ((port.x() / 8) + (port.y() / 8)) % 2 == 0;
        EXPECT_EQ(grab.pixel(p), first ? qRgb(204, 204, 204) : qRgb(255, 255, 255))
            << p.x() << "," << p.y();
    }
    QImage const tile = CheckerboardTile(8, Qt::red, Qt::blue);
    EXPECT_EQ(tile.size(), QSize(16, 16));
    EXPECT_EQ(tile.pixel(0, 0), QColor(Qt::red).rgb());
    EXPECT_EQ(tile.pixel(15, 15), QColor(Qt::red).rgb());
    EXPECT_EQ(tile.pixel(8, 0), QColor(Qt::blue).rgb());
    EXPECT_EQ(tile.pixel(0, 8), QColor(Qt::blue).rgb());
}

TEST(ProgressBarGeometryTest, BarSizesFollowTheView) {
    struct Row {
        QSize view;
        QRect bar;
        int radius;
    };
    Row const rows[] = {{{640, 500}, {256, 450, 128, 10}, 3},
                        {{640, 120}, {256, 108, 128, 2}, 0},
                        {{640, 150}, {256, 135, 128, 3}, 0},
                        {{1000, 1000}, {400, 900, 200, 20}, 6}};
    for (Row const& row : rows) {
        ProgressBarGeometry const geometry(row.view);
        EXPECT_EQ(geometry.bar, row.bar) << row.view.height();
        EXPECT_EQ(geometry.radius, row.radius);
    }
    ProgressBarGeometry const geometry(QSize(640, 500));
    EXPECT_EQ(geometry.Inner(0.5), QRectF(259, 453, 61, 4));
    EXPECT_EQ(geometry.Inner(0.0).width(), 0);
}

TEST_F(PreviewSceneTest, ProgressBarShowsWhileTheLookRenders) {
    // Only the render started here runs: the low-resolution one, which shows
    // no progress of its own, so the bar shows its least.
    redrawOnChange = false;
    ShowPhoto();
    ASSERT_TRUE(WaitUntil([&] { return !scene->ProgressShown(); }));
    Grab();
    int const before = done;
    scene->RunFilterStep1();
    QImage const during = Grab();
    during.save(OutputPath(QStringLiteral("preview_progress.png")));
    // In viewport pixels, sized by the whole view.
    ProgressBarGeometry const bar(view->size());
    int const row = kFrame + bar.bar.top() + bar.bar.height() / 2;
    int const left = kFrame + bar.bar.left();
    // At least five per cent of the inner width is gray, the rest of the bar black.
    EXPECT_EQ(during.pixel(left + bar.radius + 1, row), QColor(Qt::gray).rgb());
    EXPECT_EQ(during.pixel(left + bar.bar.width() / 2, row), qRgb(0, 0, 0));
    EXPECT_EQ(during.pixel(left + bar.bar.width() - bar.radius - 2, row), qRgb(0, 0, 0));
    EXPECT_TRUE(WaitUntil([&] { return done > before; }));
    EXPECT_TRUE(WaitUntil([&] { return !scene->ProgressShown(); }));
    QImage const after = Grab();
    EXPECT_NE(after.pixel(left + bar.bar.width() / 2, row), qRgb(0, 0, 0));
}

TEST_F(PreviewSceneTest, FailedReadsAreReportedOnceAndPaintingWaitsForAChange) {
    // No render may read through the failing host but the paint's.
    redrawOnChange = false;
    ShowPhoto();
    struct Row {
        ZkResult code;
        ZkResult message;
    };
    for (Row const row : {Row{kZkFailed, kZkFailed}, Row{kZkOutOfMemory, kZkOutOfMemory}}) {
        BoxCloser closer;
        host->failReadsWith = row.code;
        view->setZoomLevel(0.5);
        Grab();
        EXPECT_TRUE(scene->RenderFailed());
        ASSERT_TRUE(WaitUntil([&] { return closer.closed > 0; }));
        EXPECT_EQ(closer.text, PreviewErrorException(row.message).message);
        EXPECT_FALSE(closer.text.isEmpty());
        // Over the view's window, though nothing there holds the focus.
        EXPECT_EQ(closer.parent, view.get());

        // Nothing changed: the paint does not try again.
        int const reads = host->scaledReads;
        Grab();
        EXPECT_EQ(host->scaledReads, reads);
        DeliverPostedEvents();
        EXPECT_EQ(closer.closed, 1);

        // A changed parameter paints again.
        host->failReadsWith = kZkSuccess;
        pGenFilter->currentParameters.SetParameter(0x54747374, int(row.code));
        Grab();
        EXPECT_FALSE(scene->RenderFailed());
        EXPECT_GT(host->scaledReads, reads);
    }
}

// While a layer file goes on being written, every change of it asks for a
// render, which fails anew as the file changes while it is read: its box
// comes once, and again only once the file has stood still a while, when the
// preview asks to be rendered again, or a render has succeeded. A box for
// another file, for another failure of the same file, or for a failure that
// lasts, still comes every time.
TEST_F(PreviewSceneTest, AFileBeingWrittenIsToldOfOnceUntilItStandsStill) {
    ShowPhoto();
    // Renders only as the test says: one that succeeds forgets the files.
    Render();
    redrawOnChange = false;
    QTemporaryDir folder;
    QString const leak = folder.filePath("leak.jpg");
    QString const texture = folder.filePath("texture.jpg");
    QTimer writing;
    QElapsedTimer sinceWritten;
    QObject::connect(&writing, &QTimer::timeout, [&] {
        QFile file(leak);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("x");
        sinceWritten.start();
    });
    writing.start(20);
    BoxCloser closer(OutputPath(QStringLiteral("preview_changing_file.png")));
    // The failure of a render, told as the renderer tells it; the boxes
    // shown so far once it has had its turn.
    auto const failed = [&](QString const& words, QString const& changingFile) {
        scene->showError(PreviewErrorException(kZkFailed, words, changingFile));
        DeliverPostedEvents();
        return closer.closed;
    };
    QString const changed = LayerPictureChangedText(leak);
    EXPECT_EQ(failed(changed, leak), 1);
    EXPECT_EQ(closer.text, "The preview cannot be rendered: " + changed);
    EXPECT_EQ(closer.parent, view.get());
    for (int render = 0; render < 4; ++render) {
        qint64 const size = QFileInfo(leak).size();
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo(leak).size() > size; }));
        EXPECT_EQ(failed(changed, leak), 1) << render;
    }
    EXPECT_EQ(failed(LayerPictureChangedText(texture), texture), 2);
    EXPECT_EQ(failed(LayerPictureNoLongerText(leak), leak), 3);
    EXPECT_EQ(failed(LayerPictureNoLongerText(leak), leak), 3);
    EXPECT_EQ(failed(LayerPictureDamagedText(leak), QString()), 4);
    EXPECT_EQ(failed(LayerPictureDamagedText(leak), QString()), 5);
    // A render that succeeds read every file as it stood.
    scene->allDone();
    EXPECT_EQ(failed(changed, leak), 6);
    EXPECT_EQ(failed(changed, leak), 6);
    int reruns = 0;
    QObject::connect(scene.get(), &Preview::forcePipelineRerun, [&] { ++reruns; });
    writing.stop();
    ASSERT_TRUE(WaitUntil([&] { return failed(changed, leak) == 7; }));
    EXPECT_GE(sinceWritten.elapsed(), ChangingFileBoxes::kStillForMs);
    EXPECT_EQ(reruns, 1);
    EXPECT_EQ(closer.text, "The preview cannot be rendered: " + changed);
}

TEST_F(PreviewSceneTest, WithoutACurrentPhotoTheAreaIsWhiteAndNothingRenders) {
    // No render may start while the photo is shown: one still running would
    // read and finish after the photo is gone.
    redrawOnChange = false;
    ShowPhoto();
    host->current = -1;
    view->viewport()->update();
    QImage const grab = Grab();
    EXPECT_EQ(grab.pixel(320, 240), qRgb(255, 255, 255));
    int const reads = host->scaledReads;
    scene->RunFilterStep1();
    DeliverPostedEvents();
    EXPECT_EQ(host->scaledReads, reads);
    EXPECT_EQ(done, 0);
}

}  // namespace

namespace {

TEST(DropShadowTest, SmallPhotosGetAFainterShadow) {
    struct Row {
        int w, h;
        int beside;  // gray just left of the photo, on the surround's 191
    };
    // Opacity (min - 28) / 172 below 200 pixels: 0.709 for 150, 0 for 20.
    Row const rows[] = {{300, 200, 144}, {150, 400, 158}, {20, 20, 191}};
    DropShadow const shadow;
    for (Row const& row : rows) {
        QImage canvas(600, 600, QImage::Format_RGB32);
        canvas.fill(qRgb(191, 191, 191));
        QPainter painter(&canvas);
        shadow.Draw(&painter, 100, 100, row.w, row.h);
        EXPECT_EQ(painter.opacity(), 1.0);
        EXPECT_FALSE(painter.hasClipping());
        painter.end();
        int const y = 100 + row.h / 2;
        EXPECT_NEAR(qRed(canvas.pixel(99, y)), row.beside, 1) << row.w << "x" << row.h;
        EXPECT_EQ(canvas.pixel(100 + row.w / 2, 100 + row.h / 2), qRgb(191, 191, 191))
            << "nothing is drawn over the photo";
    }
}

}  // namespace
