#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "PreviewTestKit.h"
#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/LayerPictureStore.h"
#include "film/FilmFilters.h"
#include "framework/support/ModalBoxes.h"
#include "pipelines/BlockRoom.h"
#include "preview/OnlyOnce.h"
#include "preview/Preview.h"
#include "preview/PreviewErrorException.h"
#include "preview/PreviewStageRun.h"
#include "preview/PreviewTile.h"
#include "preview/PreviewView.h"
#include "support/LayerListTexts.h"
#include "support/NoisyPicture.h"
#include "support/OpenedFiles.h"
#include "support/OutputPath.h"

namespace {

using namespace preview_test;

struct GeometryCase {
    int width, height;
    double zoom, divisor;
    Vector2<int> previewSize;
    IntRect target;
    double downscale;
};

class TileGeometry : public testing::TestWithParam<GeometryCase> {};

// The preview size, the tile's target and preview areas and the downscale its
// render is given, for the tile rendering the whole zoomed photo.
TEST_P(TileGeometry, SizesAreasAndDownscale) {
    GeometryCase const& c = GetParam();
    LivePreview live(GradientPhoto(c.width, c.height), RecordingLook::kKind);
    live.host.nearest = true;
    Vector2<int> const size = PreviewTile::CalculatePreviewSize(c.zoom, 3.0);
    EXPECT_EQ(size, c.previewSize);

    PreviewTile tile(c.divisor);
    tile.SetGeometryParameters(QRectF(0, 0, c.width, c.height), QRectF(0, 0, size.x, size.y), size,
                               c.zoom);
    EXPECT_EQ(tile.TargetArea(), c.target);
    EXPECT_EQ(tile.PreviewArea(), IntRect(0, 0, size.x, size.y));

    ASSERT_NE(tile.GetUnprocessedPixmap(), nullptr);
    ASSERT_TRUE(tile.StartProcessing());
    ASSERT_TRUE(WaitUntil([&] { return !tile.isRunning(); }));
    EXPECT_NEAR(TheRecorder().downscale, c.downscale, 1e-3);
    EXPECT_EQ(TheRecorder().scaledLayer, c.target);
    EXPECT_EQ(TheRecorder().seed, 1234);
    // A preview runs on every core.
    EXPECT_EQ(TheRecorder().threads, QThread::idealThreadCount());
    EXPECT_EQ(TheRecorder().threadsAsked, QThread::idealThreadCount());
    ASSERT_NE(tile.GetProcessedPixmap(), nullptr);
    EXPECT_EQ(tile.GetProcessedPixmap()->size(), QSize(size.x, size.y));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TileGeometry,
    testing::Values(GeometryCase{3000, 2100, 0.5, 3, {1500, 1050}, {0, 0, 500, 350}, 6.0},
                    GeometryCase{3000, 2100, 0.5, 1, {1500, 1050}, {0, 0, 1500, 1050}, 2.0},
                    // The height is cut to a multiple of 3.
                    GeometryCase{3000, 2000, 0.5, 1, {1500, 999}, {0, 0, 1500, 999}, 2000.0 / 999},
                    GeometryCase{300, 200, 1.5, 1, {450, 300}, {0, 0, 300, 200}, 1.0},
                    GeometryCase{300, 200, 1.5, 3, {450, 300}, {0, 0, 150, 100}, 2.0},
                    GeometryCase{300, 200, 2.0, 3, {600, 400}, {0, 0, 300, 200}, 1.0},
                    GeometryCase{300, 200, 2.0, 1, {600, 400}, {0, 0, 300, 200}, 1.0},
                    // Below 3 pixels the tile still renders one pixel.
                    GeometryCase{4, 4, 0.1, 3, {1, 1}, {0, 0, 1, 1}, 4.0},
                    GeometryCase{4, 4, 0.1, 1, {1, 1}, {0, 0, 1, 1}, 4.0}),
    [](testing::TestParamInfo<GeometryCase> const& info) {
        GeometryCase const& c = info.param;
        return std::to_string(c.width) + "x" + std::to_string(c.height) + "Zoom" +
               std::to_string(int(c.zoom * 10)) + "Divisor" + std::to_string(int(c.divisor));
    });

class TilePixmaps : public testing::Test {
protected:
    // The whole photo at the zoom, as the tile renderer would hand it over.
    void Show(PreviewTile& tile, double zoom) {
        IntRect const layer = live->host.photo->Bounds();
        Vector2<int> const size = PreviewTile::CalculatePreviewSize(zoom, 3.0);
        tile.SetGeometryParameters(QRectF(0, 0, layer.Width(), layer.Height()),
                                   QRectF(0, 0, size.x, size.y), size, zoom);
    }

    std::optional<LivePreview> live;
};

TEST_F(TilePixmaps, TheSourceIsReadOncePerGeometry) {
    live.emplace(GradientPhoto(300, 201), RecordingLook::kKind);
    PreviewTile tile(3.0);
    Show(tile, 0.5);
    QPixmap* const first = tile.GetUnprocessedPixmap();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(live->host.scaledReads, 1);
    EXPECT_EQ(tile.GetUnprocessedPixmap(), first);
    EXPECT_EQ(live->host.scaledReads, 1);
    Show(tile, 0.5);
    tile.GetUnprocessedPixmap();
    EXPECT_EQ(live->host.scaledReads, 2);
}

// Both stages of the look ask for the whole photo, of which the view shows a
// part: each render reads it from the host once, and every stage is given the
// source, so the result is still the inverted photo.
TEST_F(TilePixmaps, StagesAskingForTheSameAreaShareOneReadPerRender) {
    live.emplace(GradientPhoto(300, 200), RecordingLook::kKind);
    live->host.nearest = true;
    live->host.swapOnCorrect = false;
    PreviewTile tile(1.0);
    tile.SetGeometryParameters(QRectF(200, 0, 100, 200), QRectF(200, 0, 100, 198),
                               PreviewTile::CalculatePreviewSize(1.0, 3.0), 1.0);
    ASSERT_NE(tile.GetUnprocessedPixmap(), nullptr);
    auto const wholeReads = [&] {
        return std::count(live->host.scaledReadRects.begin(), live->host.scaledReadRects.end(),
                          tile.TargetArea());
    };
    for (int render = 1; render <= 2; ++render) {
        ASSERT_TRUE(tile.StartProcessing());
        ASSERT_TRUE(WaitUntil([&] { return !tile.isRunning(); }));
        EXPECT_EQ(wholeReads(), render);
    }
    ASSERT_NE(tile.GetProcessedPixmap(), nullptr);
    QImage const shown = tile.GetProcessedPixmap()->toImage();
    QImage const source = tile.GetUnprocessedPixmap()->toImage();
    ASSERT_EQ(shown.size(), source.size());
    for (QPoint const at : {QPoint(0, 0), QPoint(57, 101), QPoint(99, 197)}) {
        QRgb const s = source.pixel(at);
        EXPECT_EQ(shown.pixel(at), qRgb(255 - qRed(s), 255 - qGreen(s), 255 - qBlue(s)));
    }
}

QRgb Inverted(QRgb c) {
    return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c));
}

// Stages that write only the left half of the output start from the source
// wherever they read it: the right half shows the photo, not what the render
// before left in the tile's images.
TEST_F(TilePixmaps, PixelsTheStagesLeaveAloneShowTheSource) {
    live.emplace(GradientPhoto(300, 201), RecordingLook::kKind);
    live->host.nearest = true;
    live->host.swapOnCorrect = false;
    PreviewTile tile(1.0);
    Show(tile, 1.0);
    ASSERT_NE(tile.GetUnprocessedPixmap(), nullptr);
    for (bool const leftHalf : {false, true}) {
        live->Parameters().SetParameter(kLeftHalfKey, leftHalf);
        ASSERT_TRUE(tile.StartProcessing());
        ASSERT_TRUE(WaitUntil([&] { return !tile.isRunning(); }));
    }
    ASSERT_NE(tile.GetProcessedPixmap(), nullptr);
    QImage const shown = tile.GetProcessedPixmap()->toImage();
    QImage const source = tile.GetUnprocessedPixmap()->toImage();
    ASSERT_EQ(shown.size(), QSize(300, 201));
    for (QPoint const at : {QPoint(0, 0), QPoint(149, 100), QPoint(150, 100), QPoint(299, 200)}) {
        QRgb const s = source.pixel(at);
        EXPECT_EQ(shown.pixel(at), at.x() < 150 ? Inverted(s) : s) << at.x() << ", " << at.y();
    }
}

// A stage's source that cannot be read ends the render, as it ends a final
// render, with nothing shown: a failed read with its message, once; a read
// refused while another guarded read runs, which would leave the stage
// whatever the copy held, with a request to render again.
TEST_F(TilePixmaps, AStageSourceThatCannotBeReadEndsTheRender) {
    live.emplace(GradientPhoto(300, 200), RecordingLook::kKind);
    live->host.nearest = true;
    PreviewTile tile(1.0);
    // The view shows a part of the photo; the stages ask the host for all of it.
    tile.SetGeometryParameters(QRectF(200, 0, 100, 200), QRectF(200, 0, 100, 198),
                               PreviewTile::CalculatePreviewSize(1.0, 3.0), 1.0);
    ASSERT_NE(tile.GetUnprocessedPixmap(), nullptr);
    for (ZkResult const read : {kZkFailed, kZkOutOfMemory, kZkAborted}) {
        SCOPED_TRACE(read);
        QSignalSpy done(&tile, &PreviewTile::processDone);
        QSignalSpy errors(&tile, &PreviewTile::renderingError);
        QSignalSpy rerun(&tile, &PreviewTile::forcePipelineRerun);
        if (read == kZkAborted) {
            OnlyOnce navigatorPainting;
            ASSERT_TRUE(tile.StartProcessing());
        } else {
            live->host.failReadsWith = read;
            ASSERT_TRUE(tile.StartProcessing());
            live->host.failReadsWith = kZkSuccess;
        }
        ASSERT_TRUE(WaitUntil([&] { return !tile.isRunning(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(done.count(), 0);
        EXPECT_EQ(tile.GetProcessedPixmap(), nullptr);
        if (read == kZkAborted) {
            EXPECT_EQ(rerun.count(), 1);
            EXPECT_EQ(errors.count(), 0);
        } else {
            ASSERT_EQ(errors.count(), 1);
            EXPECT_EQ(errors[0][0].value<PreviewErrorException>().message,
                      PreviewErrorException(read).message);
        }
    }
    EXPECT_EQ(OnlyOnce::count, 0);
}

// A render refused for want of memory, at its last stage or its first, or
// failed with words for its user, shows those words, not a plain out of
// memory or a general error, and no picture drawn without what the stage
// was to prepare; one that failed as a file it read was being written names
// that file, so that the box for it is not shown at every render while the
// file goes on being written.
TEST_F(TilePixmaps, ARefusalOrAFailureShowsItsOwnWords) {
    live.emplace(GradientPhoto(300, 200), RecordingLook::kKind);
    PreviewTile tile(1.0);
    Show(tile, 1.0);
    ASSERT_NE(tile.GetUnprocessedPixmap(), nullptr);
    QString const leak = QStringLiteral("/textures/leak.jpg");
    live->Parameters().SetParameter(kChangingWordsKey, kFailureWords);
    live->Parameters().SetParameter(kChangingFileKey, leak);
    struct Case {
        int code;
        QString words;
        QString changingFile;
    };
    for (auto const& [code, words, changingFile] :
         {Case{kRefuseCode, kRefusalWords, {}}, Case{kFailWithWordsCode, kFailureWords, {}},
          Case{kRefuseFirstCode, kRefusalWords, {}},
          Case{kFailChangingCode, kFailureWords, leak}}) {
        SCOPED_TRACE(code);
        live->Parameters().SetParameter(kFailKey, code);
        QSignalSpy errors(&tile, &PreviewTile::renderingError);
        QSignalSpy done(&tile, &PreviewTile::processDone);
        ASSERT_TRUE(tile.StartProcessing());
        ASSERT_TRUE(WaitUntil([&] { return !tile.isRunning(); }));
        QCoreApplication::processEvents();
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors[0][0].value<PreviewErrorException>().message.toStdString(),
                  ("The preview cannot be rendered: " + words).toStdString());
        EXPECT_EQ(errors[0][0].value<PreviewErrorException>().changingFile, changingFile);
        EXPECT_EQ(done.count(), 0);
        EXPECT_EQ(tile.GetProcessedPixmap(), nullptr);
    }
}

// In the window, the refusal's words are the box's.
TEST_F(TilePixmaps, TheWindowShowsARefusalsWordsInItsBox) {
    live.emplace(GradientPhoto(600, 400), RecordingLook::kKind);
    live->Parameters().SetParameter(kFailKey, kRefuseCode);
    Preview scene(nullptr, &live->host);
    PreviewView view(&live->host, &scene, nullptr);
    // A new view fits the photo on a timer of its own, which cancels a render
    // started before it fires; one dropped so is asked for again.
    bool fitted = false;
    QTimer::singleShot(1, &view, [&] { fitted = true; });
    QObject::connect(&scene, &Preview::forcePipelineRerun, &scene, &Preview::RunFilterStep1);
    view.setFixedSize(640, 480);
    view.show();
    ASSERT_TRUE(WaitUntil([&] { return scene.ZoomFactor() > 0 && fitted; }));
    QCoreApplication::sendPostedEvents();
    framework_test::ShownBox shown;
    framework_test::NoteNextMessageBox(shown, velmo::test::OutputPath("preview_refusal.png"));
    scene.RunFilterStep1();
    ASSERT_TRUE(WaitUntil([&] { return !shown.text.isEmpty(); }));
    EXPECT_EQ(shown.text, "The preview cannot be rendered: " + kRefusalWords);
}

TEST_F(TilePixmaps, ABusyGuardGivesNoPixmapAndLeavesTheSourceStale) {
    live.emplace(GradientPhoto(300, 201), RecordingLook::kKind);
    PreviewTile tile(1.0);
    Show(tile, 0.5);
    {
        OnlyOnce navigatorPainting;
        EXPECT_EQ(tile.GetUnprocessedPixmap(), nullptr);
        EXPECT_TRUE(tile.sourceStale);
        EXPECT_EQ(live->host.scaledReads, 0);
    }
    EXPECT_NE(tile.GetUnprocessedPixmap(), nullptr);
    EXPECT_FALSE(tile.sourceStale);
    EXPECT_EQ(OnlyOnce::count, 0);
}

// A render started while the new geometry's source could not be read (the
// guard was busy) would paint the old source in the new place: it is dropped.
TEST_F(TilePixmaps, ARenderWithoutTheCurrentSourceIsDropped) {
    live.emplace(GradientPhoto(300, 201), RecordingLook::kKind);
    PreviewTile tile(1.0);
    Show(tile, 0.5);
    ASSERT_NE(tile.GetUnprocessedPixmap(), nullptr);
    Show(tile, 1.0);
    QSignalSpy done(&tile, &PreviewTile::processDone);
    QSignalSpy rerun(&tile, &PreviewTile::forcePipelineRerun);
    {
        OnlyOnce navigatorPainting;
        EXPECT_EQ(tile.GetUnprocessedPixmap(), nullptr);
        ASSERT_TRUE(tile.StartProcessing());
    }
    ASSERT_TRUE(WaitUntil([&] { return !tile.isRunning() && rerun.count() > 0; }));
    EXPECT_EQ(rerun.count(), 1);
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(tile.GetProcessedPixmap(), nullptr);
}

// A tile destroyed during its render, as when the dialog closes, cancels it
// and outlives its tasks: they read its parameters and images, and their
// stage reports through its future.
TEST_F(TilePixmaps, ATileDestroyedDuringItsRenderOutlivesItsTasks) {
    live.emplace(GradientPhoto(1200, 900), RecordingLook::kKind);
    live->host.nearest = true;
    live->Parameters().SetParameter(kRowPauseKey, 2);
    auto tile = std::make_unique<PreviewTile>(1.0);
    Show(*tile, 0.5);
    ASSERT_NE(tile->GetUnprocessedPixmap(), nullptr);
    ASSERT_TRUE(tile->StartProcessing());
    ASSERT_TRUE(WaitUntil([] { return TheRecorder().rowsDone.load() > 0; }));
    tile.reset();
    EXPECT_EQ(PreviewStageRun::TasksOnThePool(), 0);
}

// A render whose layer pictures went to its store lets go of them as it
// ends, not with the next render: no file of the store stays open in the
// user's cache folder, and the tile renders again, at another zoom too.
TEST_F(TilePixmaps, ARendersStoredLayerPicturesGoWhenItEnds) {
    RegisterFilmFilters();
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    // 64 pictures, names of one file, each held at 240 kB over the photo:
    // the room, 8 MB, holds the block's work and a picture or two, but not
    // all of them, so most go to the store.
    constexpr int kPictures = 64;
    QStringList names = {pictures.filePath("leak0.png")};
    ASSERT_TRUE(velmo::test::NoisyPicture(600, 400, QImage::Format_ARGB32, 3).save(names[0]));
    for (int i = 1; i < kPictures; ++i) {
        names << pictures.filePath(QStringLiteral("leak%1.png").arg(i));
        ASSERT_EQ(::link(QFile::encodeName(names[0]).constData(),
                         QFile::encodeName(names.last()).constData()),
                  0);
    }
    for (QString const& name : names) AllowChosenLayerPicture(name);
    BlockRoomStandIn const room(
        [](std::size_t, std::size_t) { return MemoryRoom{std::size_t{8} << 20}; });
    LayerPictureCache& cache = LayerPictureCache::Shared();
    cache.Clear();
    live.emplace(GradientPhoto(300, 200), 1);
    live->Parameters().SetParameter(
        "MEly"_key, velmo::test::LayerListTextOf(kPictures, 0, [&](int i) {
            return velmo::test::LayerItems{names[i], 0, QStringLiteral("0.6")};
        }));
    QString const store = LayerPictureStore::DefaultFolder();
    ASSERT_FALSE(store.isEmpty());
    PreviewTile tile(1.0);
    for (double const zoom : {1.0, 0.5}) {
        SCOPED_TRACE(zoom);
        Show(tile, zoom);
        ASSERT_NE(tile.GetUnprocessedPixmap(), nullptr);
        QSignalSpy done(&tile, &PreviewTile::processDone);
        int const decodes = cache.Decodes();
        ASSERT_TRUE(tile.StartProcessing());
        ASSERT_TRUE(WaitUntil([&] { return !tile.isRunning(); }));
        EXPECT_EQ(done.count(), 1);
        ASSERT_NE(tile.GetProcessedPixmap(), nullptr);
        // The pictures were decoded, most into the store, whose folder it
        // made.
        EXPECT_EQ(cache.Decodes() - decodes, kPictures);
        EXPECT_TRUE(QDir(store).exists());
        EXPECT_EQ(velmo::test::FilesOpenIn(store), 0);
    }
    cache.Clear();
}

TEST_F(TilePixmaps, AFailingReadThrowsAndKeepsTheSourceStale) {
    live.emplace(GradientPhoto(300, 201), RecordingLook::kKind);
    PreviewTile tile(1.0);
    Show(tile, 0.5);
    live->host.failReadsWith = kZkOutOfMemory;
    EXPECT_THROW(tile.GetUnprocessedPixmap(), std::bad_alloc);
    EXPECT_TRUE(tile.sourceStale);
    EXPECT_EQ(OnlyOnce::count, 0);
    live->host.failReadsWith = kZkFailed;
    EXPECT_THROW(tile.GetUnprocessedPixmap(), RenderException);
    live->host.failReadsWith = kZkSuccess;
    EXPECT_NE(tile.GetUnprocessedPixmap(), nullptr);
}

struct SourceAreaCase {
    int width, height;
    double zoom, divisor;
    QRectF visible, render;
    IntRect sourceArea;
    QSize pixmapSize;
};

class TileSourceArea : public testing::TestWithParam<SourceAreaCase> {};

std::string SourceAreaName(testing::TestParamInfo<SourceAreaCase> const& info) {
    char const* const names[] = {"LowResolutionFit", "EnlargedVisiblePart", "PartlyOutside"};
    return names[info.index];
}

// What the tile reads (tile pixels, one more at the right and bottom, cut to
// the target area) and the pixmap it shows (the render rect ∩ preview area).
TEST_P(TileSourceArea, ReadAndShown) {
    SourceAreaCase const& c = GetParam();
    LivePreview live(GradientPhoto(c.width, c.height), RecordingLook::kKind);
    live.host.nearest = true;
    PreviewTile tile(c.divisor);
    tile.SetGeometryParameters(c.visible, c.render, PreviewTile::CalculatePreviewSize(c.zoom, 3.0),
                               c.zoom);
    QPixmap* const pixmap = tile.GetUnprocessedPixmap();
    ASSERT_NE(pixmap, nullptr);
    ASSERT_EQ(live.host.scaledReadRects.size(), 1u);
    EXPECT_EQ(live.host.scaledReadRects[0], c.sourceArea);
    EXPECT_EQ(tile.PixmapRect(), c.render);
    EXPECT_EQ(pixmap->size(), c.pixmapSize);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TileSourceArea,
    testing::Values(
        SourceAreaCase{3000,
                       2100,
                       0.5,
                       3,
                       {0, 0, 3000, 2100},
                       {0, 0, 1500, 1050},
                       {0, 0, 500, 350},
                       {1500, 1050}},
        // Above zoom 1 the full-resolution tile reads the visible photo pixels.
        SourceAreaCase{
            300, 200, 1.5, 1, {10, 20, 100, 50}, {15, 30, 150, 75}, {10, 20, 111, 71}, {150, 75}},
        // A render rect partly outside the preview area shows the overlap only.
        SourceAreaCase{300,
                       200,
                       1.0,
                       1,
                       {200, 0, 100, 200},
                       {200, 0, 200, 198},
                       {200, 0, 300, 198},
                       {100, 198}}),
    SourceAreaName);

TEST_F(TilePixmaps, ColoursAreCorrectedAtTileResolutionBeforeTheEnlargement) {
    auto photo = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 0, 300, 201));
    for (int y = 0; y < 201; ++y) {
        for (int x = 0; x < 300; ++x) {
            unsigned char* p = photo->At(x, y);
            p[0] = 10, p[1] = 20, p[2] = 200;
        }
    }
    live.emplace(photo, RecordingLook::kKind);
    live->host.nearest = true;
    PreviewTile tile(3.0);
    Show(tile, 1.0);  // preview 300 x 201, tile 100 x 67
    QPixmap* const pixmap = tile.GetUnprocessedPixmap();
    ASSERT_NE(pixmap, nullptr);
    EXPECT_EQ(live->host.correctedPixels, 100 * 67);
    QImage const shown = pixmap->toImage();
    EXPECT_EQ(shown.size(), QSize(300, 201));
    EXPECT_EQ(shown.pixel(299, 200), qRgb(200, 20, 10));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(200, 20, 10));
}

TEST(TileImages, AllocationKeepsMemoryOfTheSameSize) {
    std::shared_ptr<Image<unsigned char>> image;
    PreviewTile::AllocateImageIfNecessary(image, Rgb(), IntRect(0, 0, 10, 8));
    ASSERT_NE(image, nullptr);
    unsigned char* const pixels = image->Data();
    PreviewTile::AllocateImageIfNecessary(image, Rgb(), IntRect(5, 7, 15, 15));
    EXPECT_EQ(image->Data(), pixels);
    EXPECT_EQ(image->Bounds(), IntRect(5, 7, 15, 15));
    PreviewTile::AllocateImageIfNecessary(image, Rgb(), IntRect(0, 0, 11, 8));
    EXPECT_EQ(image->Bounds(), IntRect(0, 0, 11, 8));
    EXPECT_GE(image->buffer.rowBytes, 33);
    EXPECT_EQ(image->buffer.rowBytes % 4, 0);
    PreviewTile::AllocateImageIfNecessary(image, Rgb(), IntRect(3, 3, 3, 9));
    EXPECT_EQ(image, nullptr);
}

TEST(TileImages, ARGBWordsInLittleEndianOrderForEitherAlphaPlace) {
    for (int alphaLast : {1, 0}) {
        Image<unsigned char> image(PixelOrganization(kColorSpaceRGB, 3, true, 1, alphaLast),
                                   IntRect(0, 0, 1, 1));
        unsigned char* p = image.At(0, 0);
        unsigned char const rgba[] = {1, 2, 3, 4};
        if (alphaLast) {
            std::copy(rgba, rgba + 4, p);
        } else {
            p[0] = 4, p[1] = 1, p[2] = 2, p[3] = 3;
        }
        unsigned char out[4] = {};
        PreviewTile(1.0).FromRGBAToARGB(image, out);
        EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{3, 2, 1, 4})) << alphaLast;
    }
}

TEST(PreviewErrors, MessagesByResult) {
    EXPECT_EQ(PreviewErrorException(kZkOutOfMemory).message,
              "The filter ran out of available memory while rendering the preview image.");
    EXPECT_EQ(PreviewErrorException(kZkFailed).message,
              "A general error occurred during previewing.  Restarting the application may fix "
              "the problem.");
    EXPECT_TRUE(PreviewErrorException(kZkAborted).message.isEmpty());
    EXPECT_TRUE(PreviewErrorException(kZkSuccess).message.isEmpty());
}

struct WorkTask : RenderStageTask<unsigned char> {
    std::function<void()> work;
    WorkTask(std::function<void()> w) : RenderStageTask(nullptr, nullptr), work(w) {}
    void Process() override { work(); }
};

// Whoever waits for a stage may go on to a render through the same pipeline:
// when the stage's future finishes, the pool holds none of its tasks.
TEST(PreviewTasks, AFinishedStageLeavesNoTaskOnThePool) {
    for (int round = 0; round < 50; ++round) {
        std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> tasks;
        for (int k = 0; k < 8; ++k) {
            tasks.push_back(std::make_shared<WorkTask>(
                [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); }));
        }
        QFuture<ZkResult> future = PreviewStageRun::Start(tasks).Future();
        future.waitForFinished();
        PreviewStageRun::Synchronize();
        EXPECT_EQ(future.result(), kZkSuccess);
        EXPECT_EQ(PreviewStageRun::TasksOnThePool(), 0) << round;
        for (auto const& task : tasks) EXPECT_EQ(task.use_count(), 1) << round;
    }
}

}  // namespace
