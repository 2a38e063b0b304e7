/*
 * Runs a TileRenderer over a recording look and checks which of its two tiles renders, in what
 * order, and which pixmap it offers as the best one. A case sets the geometry with Show(),
 * attaches its signal spies, starts work with Step1() and then waits until the signal it needs has
 * come and no progress is due. The look notes its work in the shared TheRecorder(), from which the
 * render modes, the row counts and the overlap flag are read. The case about stale generations
 * drives a PreviewTile without the renderer.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include "PreviewTestKit.h"
#include "framework/SettingsKeys.h"
#include "preview/OnlyOnce.h"
#include "preview/TileRenderer.h"

namespace {

using namespace preview_test;

// A 1200 x 900 photo in an 800 x 600 view; the recording look inverts it.
class RendererFlow : public testing::Test {
protected:
    void SetUp() override {
        // QSettings() without arguments finds its storage by these two names, so they must be set
        // before SetProgressive() or TearDown() creates one.
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
        live.emplace(GradientPhoto(1200, 900), RecordingLook::kKind);
        live->host.nearest = true;
    }
    void TearDown() override {
        // A render still at work uses the live filter, so it has to end before the fixture's
        // members go.
        renderer.CancelAndWait();
        // Stored settings outlive the test; without this a SetProgressive(false) would carry over
        // into the next one.
        QSettings().remove(FILTER_DIALOG_GROUP);
    }

    // Places the photo in the view at a zoom and returns the offset at which it is drawn. The
    // exposed part is in photo coordinates and is the whole photo unless a case narrows it.
    QPoint Show(double zoom, QRectF exposed = QRectF(0, 0, 1200, 900)) {
        return renderer.GeometryChanged(exposed, QRectF(0, 0, 1200, 900), QRectF(0, 0, 800, 600),
                                        zoom);
    }
    static void SetProgressive(bool on) {
        QSettings().setValue(FILTER_DIALOG_GROUP + "/Recording/" + USE_PROGRESSIVE_PREVIEW_STR, on);
    }
    // Copies the list under the recorder's lock, so the comparison works on a list that a render
    // can no longer change.
    std::vector<int> Modes() {
        std::lock_guard<std::mutex> hold(TheRecorder().lock);
        return TheRecorder().renderModes;
    }
    bool Idle() { return !renderer.ShouldDisplayProgress(); }

    // Optional because it is built in SetUp(), after the application names are set. It stands
    // before the renderer so that the renderer is destroyed first.
    std::optional<LivePreview> live;
    TileRenderer renderer;
};

TEST_F(RendererFlow, OffsetCentresAPhotoThatFitsAndFollowsTheVisiblePartOtherwise) {
    // At zoom 0.5 the photo takes 600 x 450 of the 800 x 600 view, which leaves (800 - 600) / 2 =
    // 100 and (600 - 450) / 2 = 75 as margins.
    EXPECT_EQ(Show(0.5), QPoint(100, 75));
    ASSERT_NE(renderer.GetFullResSourcePixmap(), nullptr);
    EXPECT_EQ(renderer.FullResTile().PixmapRect(), QRectF(0, 0, 600, 450));

    // At zoom 1 the photo is larger than the view, so there is no margin and the tile covers just
    // the exposed part.
    EXPECT_EQ(Show(1.0, QRectF(100, 50, 800, 600)), QPoint(0, 0));
    ASSERT_NE(renderer.GetFullResSourcePixmap(), nullptr);
    EXPECT_EQ(renderer.FullResTile().PixmapRect(), QRectF(100, 50, 800, 600));
}

TEST_F(RendererFlow, LowResolutionFirstThenFullResolutionNeverBothAtOnce) {
    // A pause in each row keeps the render going long enough for the checks made right after
    // Step1().
    live->Parameters().SetParameter(kRowPauseKey, 1);
    Show(0.5);
    QSignalSpy completed(&renderer, &TileRenderer::FullResCompleted);
    QSignalSpy fresh(&renderer, &TileRenderer::newPixmapAvailable);
    renderer.Step1();
    EXPECT_TRUE(renderer.LowResTile().isRunning());
    EXPECT_TRUE(renderer.ShouldDisplayProgress());
    EXPECT_EQ(renderer.Progress(), 0.0);  // the low-resolution render shows none
    // Until a result exists, the unprocessed low-resolution picture stands in for it.
    EXPECT_EQ(renderer.GetBestPixmapAvailable(), renderer.LowResTile().GetUnprocessedPixmap());

    ASSERT_TRUE(WaitUntil([&] { return completed.count() == 1 && Idle(); }));
    // Mode 1 is the low-resolution render and mode 2 the full one.
    EXPECT_EQ(Modes(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(TheRecorder().overlapped);
    EXPECT_GE(fresh.count(), 3);  // low source, low result, full result
    QPixmap* const best = renderer.GetBestPixmapAvailable();
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best, renderer.FullResTile().GetProcessedPixmap());
    // The inverted photo, red and blue swapped by the host's correction.
    QImage const shown = best->toImage();
    EXPECT_EQ(shown.size(), QSize(600, 450));
    // The middle of shown pixel (300, 225) lies at (300.5 / 0.5, 225.5 / 0.5) = (601, 451) in the
    // photo.
    unsigned char const* p = live->host.photo->At(601, 451);
    EXPECT_EQ(shown.pixel(300, 225), qRgb(255 - p[2], 255 - p[1], 255 - p[0]));
    // Starting from -1 shows that both values were written, even where a time is 0.
    int low = -1, full = -1;
    renderer.GetProcessingTimings(low, full);
    EXPECT_GT(full, 0);
    EXPECT_GE(low, 0);
}

TEST_F(RendererFlow, WithoutProgressiveOrFromZoomTwoOnlyTheFullResolutionTileRenders) {
    for (auto [progressiveSetting, zoom] : {std::pair{false, 0.5}, std::pair{true, 2.0}}) {
        SetProgressive(progressiveSetting);
        // The recorder is shared by both rounds, so the first round's mode has to go before the
        // second.
        TheRecorder().renderModes.clear();
        Show(zoom, QRectF(0, 0, 400, 300));
        EXPECT_FALSE(renderer.IsProgressive());
        QSignalSpy completed(&renderer, &TileRenderer::FullResCompleted);
        renderer.Step1();
        EXPECT_TRUE(renderer.FullResTile().isRunning());
        // The low-resolution tile does not render here, yet its source picture is still what can
        // be shown first.
        EXPECT_EQ(renderer.GetBestPixmapAvailable(), renderer.LowResTile().GetUnprocessedPixmap());
        ASSERT_TRUE(WaitUntil([&] { return completed.count() == 1 && Idle(); }));
        EXPECT_EQ(Modes(), (std::vector<int>{2}));
        EXPECT_EQ(renderer.GetBestPixmapAvailable(), renderer.FullResTile().GetProcessedPixmap());
    }
}

TEST_F(RendererFlow, ANewRequestDuringTheLowResolutionRenderWaitsAndSkipsTheOlderFullRender) {
    live->Parameters().SetParameter(kRowPauseKey, 1);
    Show(0.5);
    QSignalSpy completed(&renderer, &TileRenderer::FullResCompleted);
    // The first call starts a low-resolution render and the next two arrive while it runs. They
    // merge into one waiting request: the modes are 1 for the first call, then 1 and 2 for the
    // merged one.
    renderer.Step1();
    renderer.Step1();
    renderer.Step1();
    ASSERT_TRUE(WaitUntil([&] { return completed.count() >= 1 && Idle(); }));
    // A second completion still in the queue would arrive here and spoil the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(Modes(), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(completed.count(), 1);
    EXPECT_FALSE(TheRecorder().overlapped);
}

TEST_F(RendererFlow, AGeometryChangeCancelsTheRenderWithinARowOfWork) {
    SetProgressive(false);
    live->Parameters().SetParameter(kRowPauseKey, 20);
    Show(0.5);
    QSignalSpy completed(&renderer, &TileRenderer::FullResCompleted);
    renderer.Step1();
    // Waiting for the first finished row makes sure that the change meets a render at work.
    ASSERT_TRUE(WaitUntil([&] { return TheRecorder().rowsDone.load() > 0; }));
    // The geometry is the same as before; the call cancels the render and drops its result all the
    // same.
    Show(0.5);
    EXPECT_EQ(renderer.FullResTile().GetProcessedPixmap(), nullptr);
    renderer.CancelAndWait();
    EXPECT_TRUE(Idle());
    QCoreApplication::processEvents();
    EXPECT_EQ(completed.count(), 0);
    // Each task finishes at most the row it was in.
    EXPECT_LE(TheRecorder().rowsAfterCancel.load(), QThread::idealThreadCount());
    // The half-size picture has 450 rows, so a smaller count proves that the render stopped early.
    EXPECT_LT(TheRecorder().rowsDone.load(), 450);
    int low = -1, full = -1;
    renderer.GetProcessingTimings(low, full);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(full, 0);
}

TEST_F(RendererFlow, CancelAndWaitWithNothingRunningReturnsAtOnce) {
    Show(0.5);
    renderer.CancelAndWait();
    EXPECT_TRUE(Idle());
}

// A geometry change while a render is between two stages, or in its last one,
// drops it: the stale result is never shown.
TEST_F(RendererFlow, StaleGenerationsAreDropped) {
    for (int changeAtStage : {0, 1}) {
        PreviewTile tile(1.0);
        QRectF const visible(0, 0, 1200, 900);
        QRectF const render(0, 0, 600, 450);
        tile.SetGeometryParameters(visible, render, {600, 450}, 0.5);
        // Changes the geometry from inside the render, at the chosen stage. The values are equal
        // to the old ones, so it is the call itself that makes the running render stale.
        TheRecorder().onDivide = [&](int stage) {
            if (stage == changeAtStage)
                tile.SetGeometryParameters(visible, render, {600, 450}, 0.5);
        };
        QSignalSpy done(&tile, &PreviewTile::processDone);
        QSignalSpy rerun(&tile, &PreviewTile::forcePipelineRerun);
        ASSERT_NE(tile.GetUnprocessedPixmap(), nullptr);
        ASSERT_TRUE(tile.StartProcessing());
        ASSERT_TRUE(WaitUntil([&] { return !tile.isRunning(); }));
        QCoreApplication::processEvents();
        // The hook refers to this round's tile and stage, which end with the round.
        TheRecorder().onDivide = nullptr;
        EXPECT_EQ(done.count(), 0) << changeAtStage;
        // Dropped at the next stage boundary with a request to render again;
        // after the last stage silently.
        EXPECT_EQ(rerun.count(), changeAtStage == 0 ? 1 : 0);
        EXPECT_EQ(tile.GetProcessedPixmap(), nullptr);
    }
}

// A failure of the render's tasks gives one message and keeps what is shown.
TEST_F(RendererFlow, FailuresGiveOneErrorEachAndKeepTheLastPicture) {
    Show(0.5);
    QSignalSpy completed(&renderer, &TileRenderer::FullResCompleted);
    renderer.Step1();
    ASSERT_TRUE(WaitUntil([&] { return completed.count() == 1 && Idle(); }));
    // Kept as an image, because the renderer may replace the pixmap behind the pointer.
    QImage const before = renderer.GetBestPixmapAvailable()->toImage();

    for (ZkResult code : {kZkFailed, kZkOutOfMemory}) {
        live->Parameters().SetParameter(kFailKey, int(code));
        // A new spy for each code starts counting at zero.
        QSignalSpy errors(&renderer, &TileRenderer::renderingError);
        renderer.Step1();
        ASSERT_TRUE(WaitUntil([&] { return errors.count() > 0 && Idle(); }));
        // What the failed render had posted arrives; nothing more starts.
        QCoreApplication::processEvents();
        ASSERT_EQ(errors.count(), 1) << code;
        EXPECT_EQ(errors[0][0].value<PreviewErrorException>().message,
                  PreviewErrorException(code).message);
        QPixmap* const best = renderer.GetBestPixmapAvailable();
        ASSERT_NE(best, nullptr);
        EXPECT_EQ(best->toImage(), before);
    }
    EXPECT_EQ(completed.count(), 1);
}

// A render started by a timer that fails to read its source reports it
// instead of letting the exception reach the event loop.
TEST_F(RendererFlow, AFailingReadInATimerStartedRenderBecomesAnError) {
    SetProgressive(false);
    Show(0.5);
    for (ZkResult code : {kZkFailed, kZkOutOfMemory}) {
        live->host.failReadsWith = code;
        QSignalSpy errors(&renderer, &TileRenderer::renderingError);
        // Started from the event loop, Step1() has no caller in the test that could catch an
        // exception.
        QTimer::singleShot(0, &renderer, &TileRenderer::Step1);
        ASSERT_TRUE(WaitUntil([&] { return errors.count() > 0; }));
        QCoreApplication::processEvents();
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors[0][0].value<PreviewErrorException>().message,
                  PreviewErrorException(code).message);
        EXPECT_TRUE(Idle());
    }
    EXPECT_EQ(OnlyOnce::count, 0);
}

}  // namespace
