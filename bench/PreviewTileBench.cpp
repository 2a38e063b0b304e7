// The interactive preview of a 24-megapixel photo (a photo of the system's
// backgrounds enlarged to 6000 x 4000) fitted into an 800 x 600 view, with the
// Velmo look: how long after a parameter change the low-resolution and the
// full-resolution tiles are ready, and how soon a new change stops a render.
// Each iteration's time is measured from the change on the GUI thread.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "BenchImages.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/ProductIdentity.h"
#include "host/StandaloneHostAdapter.h"
#include "preview/TileRenderer.h"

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

// The application, the host with the enlarged photo current and its preview
// pyramid built, a live Velmo filter with a look of grain, blur, halation,
// vignette, dust and scratches, and a renderer showing the fitted photo.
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
        FilterParameters& look = live->currentParameters;
        look.SetParameter("CGst"_key, 40.0);
        look.SetParameter("CFbo"_key, 40);
        look.SetParameter("IRho"_key, 40);
        look.SetParameter("EXva"_key, 60);
        look.SetParameter("EXda"_key, 40);
        look.SetParameter("DSst"_key, 60);
        look.SetParameter("DSss"_key, 60);

        IntRect const layer = host.GetLayerArea();
        double const zoom = std::min(800.0 / layer.Width(), 600.0 / layer.Height());
        QRectF const photo(0, 0, layer.Width(), layer.Height());
        renderer = std::make_unique<TileRenderer>();
        renderer->GeometryChanged(photo, photo, QRectF(0, 0, 800, 600), zoom);
        renderer->Step1();  // reads the sources once
        RunEventsUntil([&] { return !renderer->ShouldDisplayProgress(); });
    }

    // The change the user makes between two renders.
    void ChangeParameter() {
        grain = grain == 40.0 ? 41.0 : 40.0;
        live->currentParameters.SetParameter("CGst"_key, grain);
    }

    std::unique_ptr<QApplication> application;
    QTemporaryDir folder;
    StandaloneHostAdapter host;
    BenchIdentity identity;
    GeneralFilter* live = nullptr;
    std::unique_ptr<TileRenderer> renderer;
    double grain = 40.0;
};

PreviewSetup& Setup() {
    static PreviewSetup* const setup = new PreviewSetup;
    return *setup;
}

void BM_LowResolutionTileAfterChange(benchmark::State& state) {
    PreviewSetup& s = Setup();
    double cpu = 0;
    for (auto _ : state) {
        s.ChangeParameter();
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

void BM_FullResolutionTileAfterChange(benchmark::State& state) {
    PreviewSetup& s = Setup();
    double fullAlone = 0;
    double cpu = 0;
    for (auto _ : state) {
        s.ChangeParameter();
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

// A change halfway through the full-resolution render: the time until the
// running tile has stopped, and the time one row of its work takes.
void BM_ChangeStopsRunningRender(benchmark::State& state) {
    PreviewSetup& s = Setup();
    PreviewTile& full = s.renderer->FullResTile();
    for (auto _ : state) {
        state.PauseTiming();
        s.ChangeParameter();
        s.renderer->Step1();
        RunEventsUntil([&] { return full.isRunning() && s.renderer->Progress() > 0.3; });
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        s.ChangeParameter();
        s.renderer->Step1();
        RunEventsUntil([&] { return !full.isRunning(); });
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        s.renderer->CancelAndWait();
        state.ResumeTiming();
    }
    int low = 0, fullMs = 0;
    s.ChangeParameter();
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

}  // namespace

BENCHMARK(BM_LowResolutionTileAfterChange)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK(BM_FullResolutionTileAfterChange)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK(BM_ChangeStopsRunningRender)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
