// The look strips' work on a 24-megapixel photo: preparing the photo at
// thumbnail size, once per photo, on the user-interface thread as the window
// makes it current (its preview pyramid not yet built); and rendering the
// thumbnail of each Film, Mood and Frame look, one at a time off that thread,
// as the window starts them on its idle ticks. The photo is made at start by
// scaling a Debian mate-backgrounds photo to 6000 x 4000.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "camera/PartialSettingsThumbnailsWidget.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/support/LiveFilterKit.h"
#include "host/StandaloneHostAdapter.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTreeWidget.h"

namespace {

char const* const kSourcePhoto = "/usr/share/backgrounds/mate/nature/Storm.jpg";
constexpr int kVelmo = 2;

// The strips as the main working window makes them, over the factory looks,
// with the large photo current, at the backdrop's natural size.
struct Setup {
    QTemporaryDir folder;
    StandaloneHostAdapter host;
    framework_test::LiveFilterScope scope{QStringLiteral(VELMO_BENCH_DATA_DIR), kVelmo};
    std::unique_ptr<SettingsTreeWidget> tree;
    std::unique_ptr<PartialSettingsThumbnailsWidget> strips;

    Setup() {
        scope.live->host = &host;
        QImage const photo(QString::fromLatin1(kSourcePhoto));
        QString const path = folder.filePath(QStringLiteral("large.jpg"));
        if (photo.isNull() ||
            !photo.scaled(6000, 4000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .save(path, "JPG", 92)) {
            return;
        }
        host.addFiles({path});
        if (!host.SetCurrentImage(host.GetAllIDs().first(), true)) return;
        tree = std::make_unique<SettingsTreeWidget>(kFactorySettings);
        auto const transparent =
            std::make_shared<QImage>(QStringLiteral(":/icons/thumbnail_transparent.png"));
        strips = std::make_unique<PartialSettingsThumbnailsWidget>(
            nullptr, 50, tree.get(), &host, GeneralFilter::CreateFilter(kVelmo),
            PartialSettingsThumbnailsWidget::StripStyleSheet(), transparent, transparent,
            std::make_shared<QImage>(QStringLiteral(":/icons/squiggley_camera.png")));
        strips->resize(389, 1059);
        strips->show();
        if (!QTest::qWaitForWindowExposed(strips.get())) strips.reset();
    }
    ~Setup() {
        strips.reset();
        tree.reset();
        host.DestroyImagePyramid();
    }
};

Setup* setup = nullptr;

// Starts the next waiting thumbnail and waits for its picture; false when
// none waits.
bool RenderNext(PartialSettingsThumbnailsWidget& strips) {
    if (!strips.ProcessOneDirtyThumbnail()) return false;
    while (strips.RenderingThumbnail()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Argument: 1 for the whole step (the source and every thumbnail back to the
// default picture), 0 for scaling the photo alone.
void BM_PrepareThumbnailSource(benchmark::State& state) {
    PartialSettingsThumbnailsWidget& strips = *setup->strips;
    int const size =
        strips.GetGroup(PartialSettingsThumbnailsWidget::kFilm).strip->GetMaximumItemSize();
    ImageInQueue source;
    for (auto _ : state) {
        state.PauseTiming();
        // As when the photo has just been opened: scaled from full size.
        setup->host.DestroyImagePyramid();
        state.ResumeTiming();
        if (state.range(0)) {
            strips.UpdateForNewImage();
        } else {
            PartialSettingsThumbnailsWidget::
                UpdateSourceImageAttributesFromCurrentlyShownPreviewImage(
                    &setup->host, Vector2<int>(size, size), source);
        }
    }
    IntRect const area = strips.ThumbnailSource().thumbnailImage->Bounds();
    state.counters["thumb_w"] = area.Width();
    state.counters["thumb_h"] = area.Height();
}

// Arguments: the group (0 Film, 1 Mood, 2 Frame) and the look's row.
void BM_LookThumbnail(benchmark::State& state) {
    PartialSettingsThumbnailsWidget& strips = *setup->strips;
    auto const group = static_cast<PartialSettingsThumbnailsWidget::Group>(state.range(0));
    MultipleThumbnailsWidget* const strip = strips.GetGroup(group).strip;
    int const row = static_cast<int>(state.range(1));
    if (row >= strip->count()) {
        state.SkipWithError("no such look");
        return;
    }
    if (!strips.ThumbnailSource().thumbnailImage) strips.UpdateForNewImage();
    while (RenderNext(strips)) {
    }
    // The chosen look is the only one waiting: each call renders it.
    strip->SetCurrentRow(row, QItemSelectionModel::ClearAndSelect, false, false, false);
    std::vector<int> ids;
    for (auto _ : state) {
        strip->AddSelectedItemsToDirtyList(ids);
        RenderNext(strips);
    }
    state.SetLabel(strip->item(row)->text().toStdString());
}

}  // namespace

BENCHMARK(BM_PrepareThumbnailSource)
    ->ArgName("whole")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LookThumbnail)
    ->ArgNames({"group", "row"})
    ->ArgsProduct({{0, 1, 2}, benchmark::CreateDenseRange(0, 13, 1)})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    // Settings and user folders go to a scratch home, never the real one.
    QTemporaryDir home;
    for (char const* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        setenv(variable, home.path().toLocal8Bit().constData(), 1);
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RegisterFilmFilters();
    RegisterSettingsStore();
    auto made = std::make_unique<Setup>();
    if (!made->strips) {
        std::fprintf(stderr, "look_thumbnails: cannot open the strips on a photo made from %s\n",
                     kSourcePhoto);
        return 2;
    }
    setup = made.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setup = nullptr;
    return 0;
}
