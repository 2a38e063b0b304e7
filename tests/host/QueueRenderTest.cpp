#include <signal.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "host/BatchFixture.h"
#include "imaging/RenderException.h"

namespace velmo::test {
namespace {

// The queue render as the shell runs it: the hidden window shows progress
// and takes the cancel.
class QueueRenderTest : public BatchTest {
protected:
    void SetUp() override {
        BatchTest::SetUp();
        host.hostWindow = &window;
    }
    void TearDown() override {
        host.hostWindow = nullptr;
        BatchTest::TearDown();
    }
    // The decoded pixels of a photo file; empty when it cannot be read.
    static QByteArray Pixels(QString const& path) {
        try {
            ImageIO io;
            io.ReadImage(path);
            ZkImageBuffer const& b = *io.InputBuffer();
            QByteArray pixels;
            for (int y = b.bounds.top; y < b.bounds.bottom; ++y) {
                pixels.append(reinterpret_cast<char const*>(b.PixelAddress(b.bounds.left, y)),
                              b.bounds.Width() * b.pixelBytes);
            }
            return pixels;
        } catch (ImageIOException const&) {
            return {};
        }
    }
    // The mean of all samples of a photo file.
    static double MeanSample(QString const& path) {
        ImageIO io;
        io.ReadImage(path);
        ZkImageBuffer const& b = *io.InputBuffer();
        double sum = 0;
        for (int y = b.bounds.top; y < b.bounds.bottom; ++y) {
            auto const* row = static_cast<unsigned char const*>(b.PixelAddress(b.bounds.left, y));
            for (int i = 0; i < b.bounds.Width() * 3; ++i) sum += row[i];
        }
        return sum / (double(b.bounds.Width()) * b.bounds.Height() * 3);
    }

    TestHostWindow window;
};

// Each photo is rendered and written over its source; a photo that cannot be
// read leaves the queue with its line, shown at the end with the progress done.
TEST_F(QueueRenderTest, RendersEveryPhotoOverItsSource) {
    QStringList const photos = CopiedPhotos(2);
    ASSERT_GE(photos.size(), 2) << "mate-backgrounds is not installed";
    QString const corrupt = Put(QStringLiteral("corrupt.jpg"), QByteArray("not a photo"));
    double const before0 = MeanSample(photos[0]);
    double const before1 = MeanSample(photos[1]);
    Queue({photos[0], corrupt, photos[1]});

    ModalCloser closer(QStringLiteral("queue_render_errors.png"));
    EXPECT_EQ(host.Render(live), kZkSuccess);
    EXPECT_EQ(closer.closed, 1);
    EXPECT_EQ(host.errorLog,
              QStringLiteral("Unable to load '%1': %2\n").arg(corrupt, ReadFailure(corrupt)));
    // The inverting filter turns the mean over.
    EXPECT_NEAR(MeanSample(photos[0]), 255 - before0, 3);
    EXPECT_NEAR(MeanSample(photos[1]), 255 - before1, 3);
    EXPECT_EQ(window.fileCountLabel.text(), QStringLiteral("2 of 3 files processed"));
    EXPECT_EQ(window.fileCountBar.value(), 2);
    EXPECT_FALSE(window.fileCountBar.isHidden());
    EXPECT_EQ(window.imageLabel.text(), QStringLiteral("100% complete processing photo1.jpg"));
    EXPECT_EQ(window.imageBar.value(), window.imageBar.maximum());
    EXPECT_EQ(host.NumberOfFiles(), 2);
}

// A cancel during the second photo: the first is written, the others are
// left as they were, and nothing is reported.
TEST_F(QueueRenderTest, CancelKeepsTheRestUntouched) {
    QStringList const photos = CopiedPhotos(3);
    ASSERT_GE(photos.size(), 3) << "mate-backgrounds is not installed";
    QByteArray const original1 = ReadFile(photos[1]);
    QByteArray const original2 = ReadFile(photos[2]);
    QByteArray const original0 = ReadFile(photos[0]);
    Queue(photos);
    window.cancelWhen = [](QString const& name) { return name == QStringLiteral("photo1.jpg"); };
    std::atomic<bool> second{false};
    TileHook() = [&second](AbortTester const& abort) {
        while (second) {
            abort.TestThrow();
            QThread::msleep(1);
        }
    };
    QObject::connect(&window.fileCountBar, &QProgressBar::valueChanged,
                     [&second](int done) { second = done == 1; });
    EXPECT_EQ(host.Render(live), kZkAborted);
    EXPECT_NE(ReadFile(photos[0]), original0);
    EXPECT_EQ(ReadFile(photos[1]), original1);
    EXPECT_EQ(ReadFile(photos[2]), original2);
    EXPECT_EQ(host.errorLog, QString());
    EXPECT_EQ(window.fileCountLabel.text(), QStringLiteral("3 of 3 files processed"));
}

// A failed render is reported and outweighs the later success; one refused
// for want of memory says why.
TEST_F(QueueRenderTest, AFailedRenderIsReported) {
    QString const a = Jpeg(QStringLiteral("a.jpg"), 40, 30);
    QString const b = Jpeg(QStringLiteral("b.jpg"), 40, 30);
    QString const c = Jpeg(QStringLiteral("c.jpg"), 40, 30);
    QByteArray const originalA = ReadFile(a);
    QByteArray const originalB = ReadFile(b);
    QByteArray const originalC = ReadFile(c);
    Queue({a, b, c});
    TileHook() = [this](AbortTester const&) {
        if (window.fileName == QStringLiteral("a.jpg")) throw std::runtime_error("render fault");
        if (window.fileName == QStringLiteral("c.jpg")) {
            throw RenderRefusedException(QStringLiteral("It needs 9 GB."));
        }
    };
    ModalCloser closer;
    EXPECT_EQ(host.Render(live), kZkOutOfMemory);
    EXPECT_EQ(host.errorLog,
              QStringLiteral("Failed rendering '%1' due to unknown error.\n").arg(a) +
                  QStringLiteral("Unable to render '%1': It needs 9 GB.\n").arg(c));
    EXPECT_EQ(ReadFile(a), originalA);
    EXPECT_NE(ReadFile(b), originalB);
    EXPECT_EQ(ReadFile(c), originalC);
}

// Lowers the largest file this process may write, as a full disk would stop
// a write part of the way; a write past it fails instead of ending the process.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit saved{};
    sighandler_t previousHandler;
};

// Writes that run out of room leave every source as it was, with a line each.
TEST_F(QueueRenderTest, AFullDiskLeavesEverySourceAsItWas) {
    QStringList const photos = CopiedPhotos(3);
    ASSERT_GE(photos.size(), 3) << "mate-backgrounds is not installed";
    QList<QByteArray> originals;
    for (QString const& photo : photos) originals.append(ReadFile(photo));
    Queue(photos);
    ModalCloser closer(QStringLiteral("queue_render_full_disk.png"));
    {
        ScopedFileSizeLimit full(16 * 1024);
        EXPECT_EQ(host.Render(live), kZkSuccess);
    }
    for (int i = 0; i < photos.size(); ++i) EXPECT_EQ(ReadFile(photos[i]), originals[i]) << i;
    EXPECT_EQ(host.errorLog.count(QStringLiteral("Unable to save '")), photos.size())
        << host.errorLog.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), photos.size());
}

// The child side of the next test: renders the photos of the folder it is given.
TEST_F(QueueRenderTest, ChildRendersTheFolderItIsGiven) {
    QByteArray const folder = qgetenv("VELMO_QUEUE_RENDER_FOLDER");
    if (folder.isEmpty()) GTEST_SKIP() << "run by KilledRenderLeavesEachPhotoWholeOrRendered";
    QDir const photos(QString::fromLocal8Bit(folder));
    QStringList paths;
    for (QString const& name :
         photos.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
        paths.append(photos.filePath(name));
    }
    Queue(paths);
    EXPECT_EQ(host.Render(live), kZkSuccess);
}

// Runs the child render over the folder; with a delay, kills it after that
// many milliseconds.
void RunChild(QString const& folder, int killAfter) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMO_QUEUE_RENDER_FOLDER"), folder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=QueueRenderTest.ChildRendersTheFolderItIsGiven")});
    ASSERT_TRUE(child.waitForStarted());
    if (killAfter > 0 && !child.waitForFinished(killAfter)) {
        child.kill();
    }
    child.waitForFinished(300000);
}

// A render killed at any moment leaves each photo either as it was or
// completely rendered.
TEST_F(QueueRenderTest, KilledRenderLeavesEachPhotoWholeOrRendered) {
    QStringList const real = RealPhotos();
    ASSERT_GE(real.size(), 3) << "mate-backgrounds is not installed";
    QDir root(dir.path());
    ASSERT_TRUE(root.mkdir(QStringLiteral("reference")));
    QString const reference = root.filePath(QStringLiteral("reference"));
    QStringList const names = {"photo0.jpg", "photo1.jpg", "photo2.jpg"};
    for (int i = 0; i < 3; ++i) QFile::copy(real[i], reference + '/' + names[i]);
    // Copies of one render need not match byte for byte (their metadata may
    // differ), so a rendered photo is known by its pixels.
    QList<QByteArray> originals, rendered;
    for (QString const& name : names) originals.append(ReadFile(reference + '/' + name));
    QElapsedTimer clock;
    clock.start();
    RunChild(reference, 0);
    // The kills spread over the time a whole run takes.
    int const runMs = static_cast<int>(clock.elapsed());
    for (QString const& name : names) rendered.append(Pixels(reference + '/' + name));
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(rendered[i], Pixels(real[i])) << "the child did not render";

    int untouched = 0, done = 0;
    // The sanitizer trees render ten to fifty times slower: a few kills there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    int const rounds = 4;
#else
    int const rounds = 12;
#endif
    for (int round = 0; round < rounds; ++round) {
        QString const name = QStringLiteral("round%1").arg(round);
        ASSERT_TRUE(root.mkdir(name));
        QString const folder = root.filePath(name);
        for (int i = 0; i < 3; ++i) QFile::copy(real[i], folder + '/' + names[i]);
        RunChild(folder, std::max(1, runMs * (round + 1) / (rounds + 1)));
        for (int i = 0; i < 3; ++i) {
            QByteArray const now = ReadFile(folder + '/' + names[i]);
            bool const whole = now == originals[i];
            EXPECT_TRUE(whole || Pixels(folder + '/' + names[i]) == rendered[i])
                << round << " " << i;
            (whole ? untouched : done) += 1;
        }
    }
    std::cout << untouched << " photos found untouched and " << done << " rendered\n";
}

}  // namespace
}  // namespace velmo::test
