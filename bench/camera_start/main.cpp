// The camera window's start when a look of its strips names many large layer
// pictures: the program starts as the user starts it, with one photo, over a
// copy of the factory looks whose Frame look "Burn" names that many different
// 6000 x 4000 pictures. While the window comes up and its strips fill in, a
// thread of its own asks the window every 25 ms to take a click (on its
// select-all button), and the program prints when the window was first
// painted, when it first answered a click, the longest a click waited, when
// every look thumbnail was in, and the process's peak memory.
//
//   camera_start PICTURES [--photo PATH] [--pictures DIR] [--cap SECONDS]
//
// The pictures are made from Debian's mate-backgrounds photos (each its own:
// flipped and tinted apart), in DIR when given, where a later run finds them
// again. Run it on a screen: xvfb-run -s "-screen 0 1920x1200x24" camera_start 8
#include <sys/resource.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QtConcurrent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/VelmoProgram.h"
#include "camera/CameraWindow.h"
#include "camera/PartialSettingsThumbnailsWidget.h"
#include "camera/VelmoDialog.h"
#include "camera/myPushButton.h"
#include "dialog/FilterDialogFactory.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "effects/layers/MultipleLayers.h"
#include "panels/FilmDialogs.h"

namespace {

using Clock = std::chrono::steady_clock;

char const* const kPhotos = "/usr/share/backgrounds/mate/nature";

double MillisecondsSince(Clock::time_point start, Clock::time_point now = Clock::now()) {
    return std::chrono::duration<double, std::milli>(now - start).count();
}

// Picture i of the look: a mate-backgrounds photo at 6000 x 4000, flipped and
// tinted by i, so that no two are alike.
bool MakePicture(QString const& path, int i) {
    if (QFileInfo::exists(path)) return true;
    QStringList const photos = QDir(kPhotos).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    if (photos.isEmpty()) return false;
    QImage picture = QImage(QDir(kPhotos).filePath(photos[i % photos.size()]))
                         .scaled(6000, 4000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    int const round = i / photos.size();
    picture = picture.mirrored(round & 1, round & 2);
    QPainter tint(&picture);
    tint.fillRect(picture.rect(), QColor::fromHsv((i * 47) % 360, 255, 255, 20 + round * 10));
    tint.end();
    return picture.save(path, "JPG", 90);
}

// A copy of the factory data whose Frame look "Burn" lays the pictures given.
bool PrepareData(QString const& data, QStringList const& pictures) {
    QString const source = QStringLiteral(VELMO_BENCH_DATA_DIR);
    QDirIterator entries(source, QDir::Files, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        QString const file = entries.next();
        QString const target = data + file.mid(source.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target)) return false;
    }
    QString const textures = data + QStringLiteral("/Tarnwick/Velmo/Textures/");
    MultipleLayers layers;
    layers.Reset();
    for (QString const& picture : pictures) {
        QString const name = QFileInfo(picture).fileName();
        // A hard link or a copy: a symbolic link out of the data folders is
        // refused, as it would be for the user.
        QByteArray const from = QFile::encodeName(picture);
        QByteArray const to = QFile::encodeName(textures + name);
        if (::link(from.constData(), to.constData()) != 0 &&
            !QFile::copy(picture, textures + name)) {
            return false;
        }
        SingleLayer& layer = *layers.GetLayer(layers.AddNewLayer());
        layer.SetFilename(name);
        layer.SetOpacity(0.2f);
        layer.SetVisible(true);
    }
    QFile look(data + QStringLiteral("/Tarnwick/Velmo/ColorFilm/Frame__Burn.f1s"));
    if (!look.open(QIODevice::ReadOnly)) return false;
    QString text = QStringDecoder(QStringDecoder::Utf16)(look.readAll());
    look.close();
    QString const burnt = QStringLiteral("1*^*0*^*0*^*BurntEdge.png*^*0*^*0*^*1*^*1*^*0*^*0");
    if (!text.contains(burnt)) return false;
    text.replace(burnt, layers.GetValueAsText());
    if (!look.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    look.write(QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)(text));
    return true;
}

// What the probes saw, on the window's thread.
struct Figures {
    Clock::time_point start;
    double capMilliseconds = 0;
    double painted = -1;
    double firstAnswer = -1;
    double longestWait = 0;
    double filled = -1;
    int clicks = 0;
    bool over = false;
};

VelmoDialog* OpenWindow() {
    for (QWidget* const widget : QApplication::topLevelWidgets()) {
        auto* const window = qobject_cast<VelmoDialog*>(widget);
        if (window && window->isVisible() && window->windowHandle() &&
            window->windowHandle()->isExposed()) {
            return window;
        }
    }
    return nullptr;
}

bool StripsFilled(VelmoDialog& window) {
    PartialSettingsThumbnailsWidget* const strips = window.LookStrips();
    if (!strips || strips->RenderingThumbnail()) return false;
    for (int g = 0; g < PartialSettingsThumbnailsWidget::kGroupCount; ++g) {
        auto const group = static_cast<PartialSettingsThumbnailsWidget::Group>(g);
        if (strips->GetGroup(group).strip->DirtyCount() > 0) return false;
    }
    return true;
}

// One probe, posted at the time given: the window, once painted, takes a
// click; the run is over once the strips are filled or the cap is reached.
void Probe(Figures& figures, Clock::time_point posted) {
    if (figures.over) return;
    Clock::time_point const now = Clock::now();
    double const since = MillisecondsSince(figures.start, now);
    VelmoDialog* const window = OpenWindow();
    if (window) {
        if (figures.painted < 0) {
            figures.painted = since;
            QObject::connect(window->Camera()->GetButton(CameraWindow::SelectAll),
                             &QAbstractButton::clicked, [&figures] { ++figures.clicks; });
        }
        int const before = figures.clicks;
        QTest::mouseClick(window->Camera()->GetButton(CameraWindow::SelectAll), Qt::LeftButton);
        if (figures.clicks > before) {
            if (figures.firstAnswer < 0) figures.firstAnswer = since;
            figures.longestWait = std::max(figures.longestWait, MillisecondsSince(posted, now));
        }
        if (StripsFilled(*window)) figures.filled = since;
    }
    if (figures.filled >= 0 || since > figures.capMilliseconds) {
        figures.over = true;
        if (window) window->done(QDialog::Rejected);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int pictureCount = argc > 1 ? std::atoi(argv[1]) : 0;
    QString photo = QStringLiteral("/usr/share/backgrounds/mate/nature/Aqua.jpg");
    QString pictureFolder;
    double capSeconds = 600;
    for (int i = 2; i + 1 < argc; i += 2) {
        QString const option = QString::fromLocal8Bit(argv[i]);
        QString const value = QString::fromLocal8Bit(argv[i + 1]);
        if (option == QStringLiteral("--photo")) photo = value;
        if (option == QStringLiteral("--pictures")) pictureFolder = value;
        if (option == QStringLiteral("--cap")) capSeconds = value.toDouble();
    }
    if (pictureCount < 1 || pictureCount > MultipleLayers::kMaximumLayers) {
        std::fprintf(stderr,
                     "usage: camera_start PICTURES (1 to %d) [--photo PATH] "
                     "[--pictures DIR] [--cap SECONDS]\n",
                     MultipleLayers::kMaximumLayers);
        return 2;
    }
    // Settings and user folders go to a scratch home, never the real one.
    QTemporaryDir scratch;
    for (char const* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        setenv(variable, scratch.path().toLocal8Bit().constData(), 1);
    }
    if (pictureFolder.isEmpty()) pictureFolder = scratch.filePath(QStringLiteral("pictures"));
    QDir().mkpath(pictureFolder);
    QStringList pictures;
    for (int i = 0; i < pictureCount; ++i) {
        pictures << QDir(pictureFolder).filePath(QStringLiteral("Large_%1.jpg").arg(i));
    }
    {
        // Made before the program's own application object, with one of their own.
        int noArguments = 0;
        QGuiApplication making(noArguments, nullptr);
        QList<int> indices;
        for (int i = 0; i < pictureCount; ++i) indices << i;
        std::atomic<bool> made{true};
        QtConcurrent::blockingMap(indices, [&](int i) {
            if (!MakePicture(pictures[i], i)) made = false;
        });
        if (!made) {
            std::fprintf(stderr, "camera_start: cannot make the pictures from %s\n", kPhotos);
            return 2;
        }
    }
    QString const data = scratch.filePath(QStringLiteral("data"));
    if (!PrepareData(data, pictures)) {
        std::fprintf(stderr, "camera_start: cannot prepare the looks in %s\n", qPrintable(data));
        return 2;
    }
    setenv("VELMO_DATA_DIR", data.toLocal8Bit().constData(), 1);

    RegisterFilterDialog();
    RegisterFilmDialogs();
    RegisterVelmoDialog();
    Figures figures;
    figures.capMilliseconds = capSeconds * 1000;
    std::mutex posting;
    bool stopped = false;
    std::thread prober([&] {
        for (;;) {
            {
                std::lock_guard const held(posting);
                if (stopped) return;
                if (QCoreApplication* const app = QCoreApplication::instance()) {
                    Clock::time_point const posted = Clock::now();
                    QMetaObject::invokeMethod(
                        app, [&figures, posted] { Probe(figures, posted); }, Qt::QueuedConnection);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    });
    QByteArray const photoArgument = photo.toLocal8Bit();
    char* arguments[] = {argv[0], const_cast<char*>(photoArgument.constData()), nullptr};
    int argumentCount = 2;
    figures.start = Clock::now();
    int const result = RunVelmo(argumentCount, arguments);
    {
        std::lock_guard const held(posting);
        stopped = true;
    }
    prober.join();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "pictures %d: painted at %.0f ms, first click answered at %.0f ms, longest wait for a "
        "click %.0f ms, look thumbnails all in at %.1f s%s, peak memory %.0f MiB (run %d)\n",
        pictureCount, figures.painted, figures.firstAnswer, figures.longestWait,
        figures.filled / 1000, figures.filled < 0 ? " (not within the cap)" : "",
        usage.ru_maxrss / 1024.0, result);
    return figures.painted < 0 ? 1 : 0;
}
