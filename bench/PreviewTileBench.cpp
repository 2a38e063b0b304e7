// The interactive preview of a 24-megapixel photo (a photo of the system's
// backgrounds enlarged to 6000 x 4000) in an 800 x 600 view, fitted or at
// 100 % (the view then shows the photo's centre), with a hand-made Velmo look
// and the factory looks Mood/Dreamy and Frame/Film Code: how long after a
// parameter change the low-resolution and the full-resolution tiles are ready,
// and how soon a new change stops a render. Each iteration's time is measured
// from the change on the GUI thread. The factory looks are read from the
// shared data folder: run with VELMO_DATA_DIR set to the source's data folder.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "BenchImages.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/ProductIdentity.h"
#include "host/StandaloneHostAdapter.h"
#include "preview/TileRenderer.h"
#include "settings/XMLSettingReader.h"

namespace {

class BenchIdentity : public IProductIdentity {
public:
    QString GetCompanyName() const override { return QStringLiteral("Tarnwick"); }
    QString GetProductName() const override { return QStringLiteral("Velmo"); }
    QString GetProductFolderName() const override { return QStringLiteral("Velmo"); }
    QString GetLocalizedFilterName(int) const override { return QStringLiteral("Velmo"); }
    QString GetFactoryDefaultSettingName() const override { return QStringLiteral("Neutral"); }
    void InitProductSpecificResources() override {}
    void CleanupProductSpecificResources() override {}
};

// Processor time of all the program's threads, in milliseconds: on a shared
// machine it shows the work a render takes apart from the wait for cores.
double ProcessCpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void RunEventsUntil(std::function<bool()> const& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A look and the change the user makes to it between two renders: a slider
// the look renders, moved by one step and back. The hand-made look (no
// factory file) has grain, blur, halation, vignette, dust and scratches.
struct Look {
    char const* name;
    char const* factoryFile;
    int changedKey;
    QVariant value;
    QVariant changedValue;
};

Look const kLooks[] = {{"Velmo", nullptr, "CGst"_key, 40.0, 41.0},
                       {"Dreamy", "Mood__Dreamy.f1s", "CFbo"_key, 65, 66},
                       {"FilmCode", "Frame__Film Code.f1s", "IMrs"_key, 0.84, 0.85}};

// The photo fitted into the view, or at 100 % with the view on its centre.
char const* const kZooms[] = {"fit", "100%"};

// The application, the host with the enlarged photo current and its preview
// pyramid built, a live Velmo filter and a renderer that shows one look at
// one zoom at a time.
struct PreviewSetup {
    PreviewSetup() {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "PreviewTileBench";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
        QImage const original(QStringLiteral("/usr/share/backgrounds/mate/nature/RainDrops.jpg"));
        QString const path = folder.filePath(QStringLiteral("enlarged.jpg"));
        original.scaled(6000, 4000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .save(path, "JPEG", 92);
        host.addFiles({path});
        host.SetCurrentImage(host.GetAllIDs().value(0), true);
        // The pyramid builds level by level in the background.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

        SetProductIdentity(&identity);
        RegisterFilmFilters();
        live = static_cast<GeneralFilter*>(CreateGeneralFilter(&host, 2));
        live->GetCurrentParameters(defaults);
        renderer = std::make_unique<TileRenderer>();
    }

    // The live filter's defaults with the look over them.
    FilterParametersMap ParametersOf(Look const& look) {
        FilterParameters parameters(defaults);
        if (!look.factoryFile) {
            parameters.SetParameter("CGst"_key, 40.0);
            parameters.SetParameter("CFbo"_key, 40);
            parameters.SetParameter("IRho"_key, 40);
            parameters.SetParameter("EXva"_key, 60);
            parameters.SetParameter("EXda"_key, 40);
            parameters.SetParameter("DSst"_key, 60);
            parameters.SetParameter("DSss"_key, 60);
            return parameters;
        }
        QString const path = live->GetFactorySettingsFolderPath() + QStringLiteral("/ColorFilm/") +
                             QString::fromUtf8(look.factoryFile);
        FilterParametersMap stored;
        if (!XMLSettingReader().ReadSettingsFromFile(path, stored)) {
            qFatal("%s cannot be read: set VELMO_DATA_DIR to the source's data folder",
                   qPrintable(path));
        }
        for (auto entry = stored.map.cbegin(); entry != stored.map.cend(); ++entry) {
            parameters.map.insert(entry.key(), *entry);
        }
        return parameters;
    }

    // Puts the look and the zoom (an index of kZooms) in place and renders
    // both tiles once, so that the sources are read before the first change.
    void Show(Look const& look, int zoom) {
        renderer->CancelAndWait();
        live->currentParameters = ParametersOf(look);
        changed = false;
        IntRect const layer = host.GetLayerArea();
        QRectF const photo(0, 0, layer.Width(), layer.Height());
        QRectF const view(0, 0, 800, 600);
        if (zoom == 0) {
            double const fit =
                std::min(view.width() / photo.width(), view.height() / photo.height());
            renderer->GeometryChanged(photo, photo, view, fit);
        } else {
            QRectF centre(view);
            centre.moveCenter(photo.center());
            renderer->GeometryChanged(centre, photo, view, 1.0);
        }
        renderer->Step1();
        RunEventsUntil([&] {
            return !renderer->FullResTile().resultStale && !renderer->ShouldDisplayProgress();
        });
    }

    // The change the user makes between two renders.
    void ChangeParameter(Look const& look) {
        changed = !changed;
        live->currentParameters.SetParameter(look.changedKey,
                                             changed ? look.changedValue : look.value);
    }

    std::unique_ptr<QApplication> application;
    QTemporaryDir folder;
    StandaloneHostAdapter host;
    BenchIdentity identity;
    GeneralFilter* live = nullptr;
    FilterParametersMap defaults;
    std::unique_ptr<TileRenderer> renderer;
    bool changed = false;
};

PreviewSetup& Setup() {
    static PreviewSetup* const setup = new PreviewSetup;
    return *setup;
}

void LowResolutionTileAfterChange(benchmark::State& state, int lookIndex, int zoomIndex) {
    PreviewSetup& s = Setup();
    Look const& look = kLooks[lookIndex];
    s.Show(look, zoomIndex);
    double cpu = 0;
    for (auto _ : state) {
        s.ChangeParameter(look);
        QElapsedTimer clock;
        clock.start();
        double const cpuBefore = ProcessCpuMilliseconds();
        s.renderer->Step1();
        RunEventsUntil([&] { return !s.renderer->LowResTile().isRunning(); });
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        cpu += ProcessCpuMilliseconds() - cpuBefore;
        s.renderer->CancelAndWait();
    }
    state.counters["cpuMs"] = cpu / state.iterations();
}

void FullResolutionTileAfterChange(benchmark::State& state, int lookIndex, int zoomIndex) {
    PreviewSetup& s = Setup();
    Look const& look = kLooks[lookIndex];
    s.Show(look, zoomIndex);
    double fullAlone = 0;
    double cpu = 0;
    for (auto _ : state) {
        s.ChangeParameter(look);
        QElapsedTimer clock;
        clock.start();
        double const cpuBefore = ProcessCpuMilliseconds();
        s.renderer->Step1();
        RunEventsUntil([&] {
            return !s.renderer->FullResTile().resultStale && !s.renderer->ShouldDisplayProgress();
        });
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        cpu += ProcessCpuMilliseconds() - cpuBefore;
        int low = 0, full = 0;
        s.renderer->GetProcessingTimings(low, full);
        fullAlone += full;
    }
    state.counters["fullTileAloneMs"] = fullAlone / state.iterations();
    state.counters["cpuMs"] = cpu / state.iterations();
}

// A change halfway through the full-resolution render of the hand-made look
// at fit zoom: the time until the running tile has stopped, and the time one
// row of its work takes.
void ChangeStopsRunningRender(benchmark::State& state) {
    PreviewSetup& s = Setup();
    Look const& look = kLooks[0];
    s.Show(look, 0);
    PreviewTile& full = s.renderer->FullResTile();
    // A stage posts nothing while it runs: the timer lets the wait see its progress.
    QTimer poll;
    for (auto _ : state) {
        state.PauseTiming();
        s.ChangeParameter(look);
        s.renderer->Step1();
        poll.start(1);
        RunEventsUntil([&] { return full.isRunning() && s.renderer->Progress() > 0.3; });
        poll.stop();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        s.ChangeParameter(look);
        s.renderer->Step1();
        RunEventsUntil([&] { return !full.isRunning(); });
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        s.renderer->CancelAndWait();
        state.ResumeTiming();
    }
    int low = 0, fullMs = 0;
    s.ChangeParameter(look);
    s.renderer->Step1();
    RunEventsUntil([&] { return !full.resultStale && !s.renderer->ShouldDisplayProgress(); });
    s.renderer->GetProcessingTimings(low, fullMs);
    // Every task walks its square row by row: one row is the render's time
    // over the rows of a square.
    IntRect const target = full.TargetArea();
    int const squares = QThread::idealThreadCount();
    double const rowsPerTask = target.Height() / std::max(1.0, std::sqrt(double(squares)));
    state.counters["oneRowMs"] = fullMs / rowsPerTask;
}

// The setup itself needs the application, which only the benchmarks' run may create.
int const registered = [] {
    for (int l = 0; l < int(std::size(kLooks)); ++l) {
        for (int z = 0; z < int(std::size(kZooms)); ++z) {
            std::string const suffix = std::string("/") + kLooks[l].name + "/" + kZooms[z];
            benchmark::RegisterBenchmark(("LowResolutionTileAfterChange" + suffix).c_str(),
                                         LowResolutionTileAfterChange, l, z)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(20);
            benchmark::RegisterBenchmark(("FullResolutionTileAfterChange" + suffix).c_str(),
                                         FullResolutionTileAfterChange, l, z)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(20);
        }
    }
    benchmark::RegisterBenchmark("ChangeStopsRunningRender/Velmo/fit", ChangeStopsRunningRender)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(20);
    return 0;
}();

}  // namespace
