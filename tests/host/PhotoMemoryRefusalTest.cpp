#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QThreadPool>
#include <cstdio>
#include <string>

#include "host/HostFixture.h"
#include "host/ImageIO.h"
#include "host/PhotoFiles.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/HostMemory.h"
#include "imaging/budget/MemoryLedger.h"
#include "imaging/budget/ProcessMemory.h"
#include "support/AddressSpaceMapped.h"

// A photo whose pixels the process has no room for is refused by its header,
// before a pixel is decoded, with what reading it needs beside what the
// program holds and what its address-space limit allows, as a look's
// refusal is told; with a little more room than that it is read.
namespace velmo::test {
namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr std::size_t kSlack = std::size_t{8} << 20;

// The pixels of the photo as the reader maps them.
std::size_t PixelBytes() {
    return host_mapped_length(std::size_t{kWidth} * 3 * kHeight);
}

// The amounts the words give, in bytes, in their order.
std::vector<double> Amounts(QString const& words) {
    std::vector<double> amounts;
    QRegularExpression const figure(QStringLiteral("([0-9][0-9.,]*) ([MG])B"));
    for (auto match = figure.globalMatch(words); match.hasNext();) {
        QRegularExpressionMatch const found = match.next();
        double const unit = found.captured(2) == QLatin1String("G") ? 1e9 : 1e6;
        amounts.push_back(found.captured(1).remove(QLatin1Char(',')).toDouble() * unit);
    }
    return amounts;
}

enum Outcome { kRead, kRefused, kOutOfMemory, kFailed, kNoCap, kUntrueFigures, kNotLogged };

// In this process, its address space capped at what it has mapped (and the
// pool's threads of a render on one thread will) and `room` bytes more, reads the photo, beside a
// render that reserved `beside` bytes and mapped none yet; it was read once before, uncapped, so
// that the libraries have set themselves up. A refusal is printed, and its figures checked: all the
// process would hold, with the render's, against the cap. Then the host, asked to make it current
// without a window, logs the refusal.
[[noreturn]] void ReadWithRoom(QString const& path, std::size_t room, std::size_t beside) {
    {
        ImageIO warm;
        warm.ReadImage(path);
    }
    host_trim();
    // The pool's threads a render on one thread is yet to start count as
    // mapped: the room is beside them.
    std::size_t const mapped = test_support::AddressSpaceMapped() + ReservedForThreads(1);
    rlimit const cap{.rlim_cur = mapped + room, .rlim_max = RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(kNoCap);
    int const render = 0;
    MemoryLedger::Reservation reserved;
    if (beside > 0)
        reserved = MemoryLedger::Turn(MemoryLedger::OfTheProcess(), &render).Reserve(beside);
    QString why;
    try {
        ImageIO reader;
        reader.ReadImage(path);
        _exit(kRead);
    } catch (PhotoRefusedException const& refused) {
        why = refused.why;
    } catch (std::bad_alloc const&) {
        _exit(kOutOfMemory);
    } catch (...) {
        _exit(kFailed);
    }
    std::fprintf(stderr, "%s\n", why.toUtf8().constData());
    std::vector<double> const amounts = Amounts(why);
    // Told to the megabyte, or to a tenth of a gigabyte, the need rounded
    // up and the limit down: never above the cap, nor a step below it.
    auto const step = [](double figure) { return figure >= 1e9 ? 0.1e9 : 1e6; };
    double const limit = double(mapped + room);
    if (amounts.size() != 2 || amounts[0] <= amounts[1] ||
        amounts[0] < double(mapped + beside + PixelBytes()) - step(amounts[0]) / 2 ||
        amounts[1] > limit + 1 || amounts[1] <= limit - step(amounts[1])) {
        _exit(kUntrueFigures);
    }
    // Its figures may differ by a megabyte: the host holds a little more
    // by then.
    auto const unfigured = [](QString words) {
        return words.replace(QRegularExpression(QStringLiteral("[0-9][0-9.,]* [MG]B")),
                             QStringLiteral("N"));
    };
    StandaloneHostAdapter host;
    host.addFiles({path});
    if (host.SetCurrentImage(0, false) ||
        unfigured(host.errorLog) !=
            unfigured(QStringLiteral("Unable to load '%1': %2\n").arg(path, why))) {
        _exit(kNotLogged);
    }
    _exit(kRefused);
}

// What a render of the photo takes beside its pixels, as its reader is told
// before decoding it.
constexpr std::size_t kRenderBeside = std::size_t{96} << 20;

// In this process, its address space capped at what it has mapped and half
// the photo's pixels more, reads the photo for a render that takes
// kRenderBeside beside it: refused before a pixel is decoded with the figure
// of the photo and the render together, which is printed. Then, capped at
// that figure, reads it and maps what the render takes beside it.
[[noreturn]] void ReadForARenderUnderTheFigureTold(QString const& path) {
    {
        ImageIO warm;
        warm.ReadImage(path);
    }
    host_trim();
    std::size_t const mapped = test_support::AddressSpaceMapped() + ReservedForThreads(1);
    auto const render = [](PhotoDecoding const&) { return kRenderBeside; };
    std::size_t told = 0;
    {
        rlimit const cap{.rlim_cur = mapped + PixelBytes() / 2, .rlim_max = RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(kNoCap);
        try {
            ImageIO reader;
            reader.ReadImage(path, render, WorkAsked::kPhotoAndLook);
            _exit(kRead);
        } catch (PhotoRefusedException const& refused) {
            std::fprintf(stderr, "%s\n", refused.why.toUtf8().constData());
            std::vector<double> const amounts = Amounts(refused.why);
            if (amounts.empty() || amounts[0] < double(mapped + PixelBytes() + kRenderBeside))
                _exit(kUntrueFigures);
            told = std::size_t(amounts[0]);
        } catch (...) {
            _exit(kFailed);
        }
    }
    rlimit const cap{.rlim_cur = told, .rlim_max = RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(kNoCap);
    try {
        ImageIO reader;
        reader.ReadImage(path, render, WorkAsked::kPhotoAndLook);
        std::vector<char> rendered(kRenderBeside, 1);
        _exit(rendered.back() == 1 ? kRead : kFailed);
    } catch (PhotoRefusedException const&) {
        _exit(kRefused);
    } catch (std::bad_alloc const&) {
        _exit(kOutOfMemory);
    }
}

// What the window's preview takes to show a photo, as the window tells its
// host.
constexpr std::size_t kPreviewShare = std::size_t{96} << 20;

// In this process, its address space capped at what it has mapped and twice
// the photo's pixels more (room to read the photo and build its pyramid, not
// to show it too), the host opens the photo for a person whose window's
// preview takes kPreviewShare: refused before a pixel is decoded, the box
// telling the figure of the photo and its preview, which is printed. Capped
// at that figure, it opens, and the preview's share can then be mapped.
[[noreturn]] void OpenForAPersonUnderTheFigureTold(QString const& path) {
    {
        ImageIO warm;
        warm.ReadImage(path);
    }
    InspectableHost host;
    host.SetPreviewShare(
        [](Vector2<int> const&, FilterParametersMap const&) { return kPreviewShare; });
    host.addFiles({path, path});
    host_trim();
    std::size_t const mapped = test_support::AddressSpaceMapped() + ReservedForThreads(1);
    std::size_t told = 0;
    {
        rlimit const cap{.rlim_cur = mapped + 2 * PixelBytes(), .rlim_max = RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(kNoCap);
        ModalCloser closer;
        if (host.SetCurrentImage(0, true)) _exit(kRead);
        std::fprintf(stderr, "%s\n", closer.text.toUtf8().constData());
        std::vector<double> const amounts = Amounts(closer.text);
        if (amounts.empty() || amounts[0] < double(mapped + PixelBytes() + kPreviewShare))
            _exit(kUntrueFigures);
        told = std::size_t(amounts[0]);
    }
    rlimit const cap{.rlim_cur = told, .rlim_max = RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(kNoCap);
    ModalCloser closer;
    if (!host.SetCurrentImage(1, true)) _exit(closer.closed > 0 ? kRefused : kFailed);
    QSignalSpy built(&host.pyramid, &ImagePyramid::PyramidCompleted);
    if (host.pyramid.level == 0 && !built.wait(60000)) _exit(kFailed);
    try {
        std::vector<char> shown(kPreviewShare, 1);
        _exit(shown.back() == 1 ? kRead : kFailed);
    } catch (std::bad_alloc const&) {
        _exit(kOutOfMemory);
    }
}

// Each child runs afresh, not a fork of this process and its threads; the
// tests after these run as they were set.
class PhotoMemoryRefusal : public PhotoFileTest {
protected:
    void SetUp() override {
        PhotoFileTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    void TearDown() override {
        GTEST_FLAG_SET(death_test_style, style);
        PhotoFileTest::TearDown();
    }

    // A photo of the tests' size in four flat quadrants.
    static JpegSpec Flat() {
        JpegSpec flat;
        flat.width = kWidth;
        flat.height = kHeight;
        flat.quadrants = true;
        return flat;
    }

private:
    std::string const style = GTEST_FLAG_GET(death_test_style);
};

TEST_F(PhotoMemoryRefusal, ForARenderTellsThePhotoAndTheRenderTogetherAndTheirFigureHoldsBoth) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map their own shadows beside every mapping";
#endif
    QString const path = Put(QStringLiteral("flat.jpg"), MakeJpeg(Flat()));
    EXPECT_EXIT(ReadForARenderUnderTheFigureTold(path), testing::ExitedWithCode(kRead),
                "The photo and its look need [0-9.,]+ [MG]B of memory with what the program "
                "holds already, and its address-space limit allows it [0-9.,]+ [MG]B\\.");
}

TEST_F(PhotoMemoryRefusal, IsToldWithItsFiguresBeforeAPixelIsDecoded) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map their own shadows beside every mapping";
#endif
    JpegSpec const flat = Flat();
    // Turned upright, its pixels are copied whole.
    JpegSpec turned = flat;
    turned.exif = ExifBlock(6);
    // Its decoder holds every block of it as it reads the scans.
    JpegSpec progressive = flat;
    progressive.progressive = true;
    std::size_t const pixels = PixelBytes();
    struct Case {
        char const* name;
        JpegSpec spec;
        std::size_t room;
        Outcome outcome;
        // What a render beside it reserved and has not mapped yet.
        std::size_t beside = 0;
    } const cases[] = {
        {"flat.jpg", flat, pixels / 2, kRefused},
        {"flat.jpg", flat, pixels + kSlack, kRead},
        {"flat.jpg", flat, pixels + kSlack, kRefused, pixels / 2},
        {"flat.jpg", flat, 2 * pixels + kSlack, kRead, pixels / 2},
        {"turned.jpg", turned, pixels + kSlack, kRefused},
        {"turned.jpg", turned, 2 * pixels + kSlack, kRead},
        {"progressive.jpg", progressive, pixels + kSlack, kRefused},
        {"progressive.jpg", progressive, 3 * pixels + kSlack, kRead},
    };
    QString const refusal = QStringLiteral(
        "The photo needs [0-9.,]+ [MG]B of memory to be opened with what the program holds "
        "already, and its address-space limit allows it [0-9.,]+ [MG]B\\.");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.room);
        SCOPED_TRACE(c.beside);
        QString const path = Put(QString::fromLatin1(c.name), MakeJpeg(c.spec));
        EXPECT_EXIT(ReadWithRoom(path, c.room, c.beside), testing::ExitedWithCode(c.outcome),
                    c.outcome == kRefused ? refusal.toStdString() : std::string());
    }
}

// The window's opening of a photo counts what its preview takes to show it,
// so that the photo opened under the figure told is shown too.
TEST_F(PhotoMemoryRefusal, ForTheWindowTellsThePhotoAndItsPreviewTogetherAndTheirFigureHoldsBoth) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map their own shadows beside every mapping";
#endif
    QString const path = Put(QStringLiteral("flat.jpg"), MakeJpeg(Flat()));
    EXPECT_EXIT(OpenForAPersonUnderTheFigureTold(path), testing::ExitedWithCode(kRead),
                "cannot be opened: .*[0-9.,]+ [MG]B");
}

}  // namespace
}  // namespace velmo::test
