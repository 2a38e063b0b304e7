// Looks under address-space limits (ulimit -v) from below the least their
// plans hold to above the most, on one to eight threads, each in a child
// process as a batch renders its photos: every render either finishes, with
// the pixels of the render under no limit, or is refused before its first
// picture with words that say why; none runs out of memory half-way.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "FilmRenderSupport.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/support/LiveFilterKit.h"
#include "host/ImageIO.h"
#include "host/RenderAndSaveToDiskDelegate.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/Executor.h"
#include "imaging/HostMemory.h"
#include "imaging/budget/ProcessMemory.h"
#include "imaging/budget/ThreadMemory.h"
#include "pipelines/BlockPlan.h"
#include "pipelines/LookBuilders.h"
#include "settings/XMLSettingReader.h"
#include "support/AddressSpaceMapped.h"
#include "support/NoisyPicture.h"
#include "support/PoolThreads.h"

namespace {

enum class Look { kCrunchy, kDreamy, kBlurEnds };

struct Case {
    Look look;
    int threads;
    // The limit leaves room for the render on one thread alone, the pool's
    // other threads not started: it must take one rather than be refused.
    bool onFewer = false;
    // Rendered as the window saves its photo, through a host that holds the
    // photo and the result, block by block.
    bool throughAHost = false;
};

// Told by its fields, not its bytes, whose padding is any.
void PrintTo(Case const& c, std::ostream* out) {
    *out << "look " << static_cast<int>(c.look) << ", " << c.threads << " threads"
         << (c.onFewer ? ", fits on fewer" : "") << (c.throughAHost ? ", through a host" : "");
}

QString DataFolder() {
    QString const source = QString::fromLocal8Bit(qgetenv("VELMO_SOURCE_DIR"));
    return source.isEmpty() ? QString() : source + QStringLiteral("/data");
}

// The Color Film filter's defaults with a factory look's setting over them;
// the defaults alone for the blur's ends, which no setting holds.
FilterParametersMap LookSetting(Look look, framework_test::LiveFilterScope& live) {
    FilterParametersMap current;
    if (live.live->GetCurrentParameters(current) != 0) std::exit(2);
    if (look == Look::kBlurEnds) return current;
    FilterParametersMap stored;
    QString const file = look == Look::kCrunchy ? QStringLiteral("Mood__Crunchy.f1s")
                                                : QStringLiteral("Mood__Dreamy.f1s");
    if (!XMLSettingReader().ReadSettingsFromFile(
            DataFolder() + QStringLiteral("/Tarnwick/Velmo/ColorFilm/") + file, stored)) {
        std::exit(2);
    }
    for (auto entry = stored.map.cbegin(); entry != stored.map.cend(); ++entry) {
        current.map.insert(entry.key(), *entry);
    }
    return current;
}

// The look's parameters as a render takes them: its setting, or the glow,
// film blur and sharpening at their widest.
FilterParameters LookParameters(Look look, framework_test::LiveFilterScope& live) {
    FilterParameters parameters(LookSetting(look, live));
    if (look == Look::kBlurEnds) {
        parameters.SetParameter("IRho"_key, 60);
        parameters.SetParameter("IRhg"_key, 100.0);
        parameters.SetParameter("CFbo"_key, 40);
        parameters.SetParameter("CFbr"_key, 100.0);
        parameters.SetParameter("CFsa"_key, 60.0);
        parameters.SetParameter("CFsr"_key, 100.0);
    }
    return parameters;
}

// A look set up in this process on a pattern photo, rendered as a batch
// renders its photos, and its render's parameters as the engine makes them.
class LookRenders {
public:
    explicit LookRenders(Look look)
        : filter(GeneralFilter::CreateFilter(2)), parameters(LookParameters(look, live)) {}

    static constexpr std::size_t kResult = std::size_t{900} * 600 * 3;

    // The photo as a batch hands it over, decoded before the render.
    std::shared_ptr<ZkImageBuffer> Photo() const { return film_test::PhotoCopy(image); }
    std::shared_ptr<ZkImageBuffer> Render(std::shared_ptr<ZkImageBuffer> photo, ZkResult& code,
                                          QString& why) const {
        return film_test::ProcessHandedOver(filter, image, parameters, std::move(photo), code, why);
    }
    // The render through a host that reads the photo from `photo` and writes
    // its result into `result`; the result where it finished.
    std::shared_ptr<ZkImageBuffer> RenderThroughAHost(std::shared_ptr<ZkImageBuffer> const& photo,
                                                      std::shared_ptr<ZkImageBuffer> result,
                                                      ZkResult& code, QString& why) const {
        ZkProcess::ProcessConfiguration configuration =
            film_test::WholeImageConfiguration(filter, image, parameters, true);
        framework_test::TestHostAdapter host(image.organization, layer, 1);
        host.source = photo;
        host.result = result;
        configuration.host = &host;
        configuration.delegate = &host;
        code = ZkProcess::ProcessImage(configuration);
        why = configuration.failure;
        return code == kZkSuccess ? result : nullptr;
    }
    // The bytes of the render's plan under no ceiling, or the least one holds
    // (ceiling 1), on this many threads (none: the render's own).
    std::size_t PlanBytes(std::size_t ceiling, int threads = 0) const {
        return Plan(ceiling, threads).bytes;
    }
    // The threads the render's plan runs on under no ceiling: the render's,
    // as far as the pool has them.
    int Threads() const { return Plan(kNoCeiling, 0).threads; }
    // Whether `held` is the render's result with the pixels of `wide`.
    static bool Same(std::shared_ptr<ZkImageBuffer> const& held,
                     std::shared_ptr<ZkImageBuffer> const& wide) {
        auto const* const pixels = static_cast<unsigned char const*>(held->data);
        return std::equal(pixels, pixels + kResult, static_cast<unsigned char const*>(wide->data));
    }

private:
    static bool SetUp() {
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
        RegisterFilmFilters();
        return true;
    }
    BlockPlan Plan(std::size_t ceiling, int threads) const {
        imaging_test::NeverAbort never;
        RenderContext context(filter->Get8BitRenderPipeline().NewState(nullptr));
        ZkProcess::ProcessConfiguration const described =
            film_test::WholeImageConfiguration(filter, image, parameters, true);
        RenderParameters<unsigned char> params;
        static_cast<RenderRecord<unsigned char>&>(params) =
            ZkProcess::RenderRecordOf<unsigned char>(described, {layer, layer, 1.0}, {}, never,
                                                     context, 1, false);
        params.input = std::make_shared<Image<unsigned char>>(image.organization, layer);
        if (threads > 0) params.threads = threads;
        SharedParameters<unsigned char> lists;
        FilmLook<unsigned char> const look = ColorFilmLook(params, lists);
        return PlanBlock(look, params, layer, WorkingBytesAtMost(layer), ceiling);
    }

    // Before the filter is made.
    bool const setUp = SetUp();
    framework_test::LiveFilterScope live{DataFolder(), 2};
    std::shared_ptr<Filter> const filter;
    FilterParameters const parameters;
    IntRect const layer{0, 0, 900, 600};
    Image<unsigned char> const image =
        imaging_test::PatternImage<unsigned char>(imaging_test::Rgb(), layer);
};

// Caps the process's address space at `limit` while it lives.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(std::size_t limit) {
        rlimit const cap{.rlim_cur = limit, .rlim_max = RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &cap) != 0) std::exit(4);
    }
    ~AddressSpaceCap() {
        rlimit const none{.rlim_cur = RLIM_INFINITY, .rlim_max = RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &none) != 0) std::exit(4);
    }
    AddressSpaceCap(AddressSpaceCap const&) = delete;
    AddressSpaceCap& operator=(AddressSpaceCap const&) = delete;
};

// The result as the render maps it: whole pages, or granules where large.
std::size_t MappedResult() {
    return host_mapped_length(LookRenders::kResult);
}

// The look rendered under no limit on `threads` pool threads, all started
// first, as every render after it in this process finds them; exits where
// they cannot start or it fails.
std::shared_ptr<ZkImageBuffer> RenderedOnEveryThread(LookRenders const& renders, int threads,
                                                     ZkResult& code, QString& why) {
    Executor::Pool().setMaxThreadCount(threads);
    if (!velmo::test::StartEveryPoolThread()) std::exit(2);
    auto wide = renders.Render(renders.Photo(), code, why);
    if (code != kZkSuccess || !wide) std::exit(3);
    return wide;
}

// In this process, the pool's threads all started: the look once under no
// limit, then under limits that leave its render half the least its plans
// hold, the least, between the least and the most, the most and twice that;
// exits 0 where every render finished with the same pixels or was refused
// with words, the first refused and some finished.
[[noreturn]] void RenderUnderEveryLimit(Case c) {
    LookRenders const renders(c.look);
    ZkResult code = kZkFailed;
    QString why;
    auto const wide = RenderedOnEveryThread(renders, c.threads, code, why);
    std::size_t const whole = renders.PlanBytes(kNoCeiling);
    std::size_t const least = std::min(whole, renders.PlanBytes(1));
    int const threads = renders.Threads();

    int finished = 0;
    int refused = 0;
    for (double const share : {-0.5, 0.0, 0.5, 1.0, 2.0}) {
        std::size_t const work =
            share < 0.0
                ? least / 2
                : least + static_cast<std::size_t>(share * static_cast<double>(whole - least));
        std::shared_ptr<ZkImageBuffer> photo = renders.Photo();
        std::shared_ptr<ZkImageBuffer> held;
        {
            AddressSpaceCap const cap(test_support::AddressSpaceMapped() + MappedResult() +
                                      ReservedForThreads(threads) + work);
            held = renders.Render(std::move(photo), code, why);
        }
        bool const same = held && code == kZkSuccess && LookRenders::Same(held, wide);
        bool const toldWhy =
            code == kZkOutOfMemory && why.contains(QStringLiteral("address-space limit"));
        std::fprintf(stderr, "work %zu of %zu..%zu: result %d %s\n", work, least, whole, code,
                     same ? "same pixels" : qPrintable(why));
        if (!same && !toldWhy) std::exit(5);
        if (share < 0.0 && !toldWhy) std::exit(6);
        (same ? finished : refused) += 1;
    }
    std::fprintf(stderr, "%d finished, %d refused\n", finished, refused);
    std::exit(finished > 0 ? 0 : 7);
}

// In this process, one of the pool's threads started: the look once under no
// limit on one thread, then on `threads` under a limit that leaves its render
// what its plan on one thread holds and less than a thread more; exits 0
// where it finished with the same pixels, on fewer threads than the pool has
// rather than refused for the threads it would start.
[[noreturn]] void RenderOnFewerThreads(Case c) {
    LookRenders const renders(c.look);
    Executor::Pool().setMaxThreadCount(1);
    ZkResult code = kZkFailed;
    QString why;
    auto const alone = renders.Render(renders.Photo(), code, why);
    if (code != kZkSuccess || !alone) std::exit(3);
    Executor::Pool().setMaxThreadCount(c.threads);
    if (renders.Threads() < 2) {
        // One core: the render runs on one thread anyway.
        std::fprintf(stderr, "finished on one core\n");
        std::exit(0);
    }
    std::size_t const one = renders.PlanBytes(kNoCeiling, 1);
    // Less than a thread's stack more: no second thread fits.
    std::size_t const slack = std::size_t{4} << 20;
    std::shared_ptr<ZkImageBuffer> photo = renders.Photo();
    std::size_t const mapped = test_support::AddressSpaceMapped() + MappedResult();
    std::shared_ptr<ZkImageBuffer> held;
    {
        AddressSpaceCap const cap(mapped + ReservedForThreads(1) + one + slack);
        // The pool's threads share the allocator's arenas where the limit
        // has no room for theirs, as the render's first run has them: an
        // arena's room is then counted for every thread it runs on.
        ShareArenasWhereNoneFits(c.threads);
        AddressSpaceCap const shared(mapped + ReservedForThreads(1) + one + slack);
        held = renders.Render(std::move(photo), code, why);
    }
    bool const same = held && code == kZkSuccess && LookRenders::Same(held, alone);
    std::fprintf(stderr, "work %zu on one thread: result %d %s\n", one, code,
                 same ? "same pixels, finished" : qPrintable(why));
    std::exit(same ? 0 : 5);
}

// The need a refusal tells ("needs 404 MB", "needs at least 1.2 GB"), in
// bytes, as a user raising the limit to it would set it; 0 where none is told.
std::size_t ToldNeed(QString const& why) {
    QRegularExpressionMatch const found =
        QRegularExpression(QStringLiteral("needs? (?:at least )?([0-9][0-9.,]*) ([MG])B"))
            .match(why);
    if (!found.hasMatch()) return 0;
    double const unit = found.captured(2) == QLatin1String("G") ? 1e9 : 1e6;
    return static_cast<std::size_t>(found.captured(1).remove(QLatin1Char(',')).toDouble() * unit);
}

// In this process, the pool's threads all started: the look once under no
// limit, then under a limit that leaves its render half the least its plans
// hold, which refuses it with a figure, then under that figure; exits 0
// where the render then finished with the same pixels: the figure is the
// whole render's, its output and its block together, not the first step's.
[[noreturn]] void RenderUnderTheFigureTold(Case c) {
    LookRenders const renders(c.look);
    ZkResult code = kZkFailed;
    QString why;
    auto const wide = RenderedOnEveryThread(renders, c.threads, code, why);
    // The photo (and, through a host, the result) made before the limit.
    auto const render = [&](std::shared_ptr<ZkImageBuffer> photo,
                            std::shared_ptr<ZkImageBuffer> result) {
        return c.throughAHost ? renders.RenderThroughAHost(photo, std::move(result), code, why)
                              : renders.Render(std::move(photo), code, why);
    };
    auto const result = [&] {
        return c.throughAHost ? std::make_shared<ZkImageBuffer>(IntRect(0, 0, 900, 600), 1, 3)
                              : nullptr;
    };
    std::size_t const least = std::min(renders.PlanBytes(kNoCeiling), renders.PlanBytes(1));
    std::size_t told = 0;
    {
        std::shared_ptr<ZkImageBuffer> photo = renders.Photo();
        std::shared_ptr<ZkImageBuffer> out = result();
        AddressSpaceCap const cap(test_support::AddressSpaceMapped() + least / 2);
        std::shared_ptr<ZkImageBuffer> const held = render(std::move(photo), std::move(out));
        std::fprintf(stderr, "under half the least: result %d %s\n", code, qPrintable(why));
        if (held || code != kZkOutOfMemory) std::exit(5);
        told = ToldNeed(why);
    }
    if (told == 0) std::exit(6);
    std::shared_ptr<ZkImageBuffer> held;
    {
        std::shared_ptr<ZkImageBuffer> photo = renders.Photo();
        std::shared_ptr<ZkImageBuffer> out = result();
        AddressSpaceCap const cap(told);
        held = render(std::move(photo), std::move(out));
    }
    bool const same = held && code == kZkSuccess && LookRenders::Same(held, wide);
    std::fprintf(stderr, "under the figure told, %zu: result %d %s\n", told, code,
                 same ? "same pixels, finished" : qPrintable(why));
    std::exit(same ? 0 : 7);
}

class AcceptedUnderALimit : public testing::TestWithParam<Case> {};

TEST_P(AcceptedUnderALimit, FinishesOrIsRefusedBeforeItsFirstPicture) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map beside every buffer more than the plan counts";
#endif
    if (DataFolder().isEmpty()) GTEST_SKIP() << "no source tree";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (GetParam().onFewer) {
        EXPECT_EXIT(RenderOnFewerThreads(GetParam()), testing::ExitedWithCode(0), "finished");
    } else {
        EXPECT_EXIT(RenderUnderEveryLimit(GetParam()), testing::ExitedWithCode(0), "finished");
    }
}

using AcceptedUnderTheFigureTold = AcceptedUnderALimit;

TEST_P(AcceptedUnderTheFigureTold, ARefusalsFigureIsOneAtWhichTheRenderFinishes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map beside every buffer more than the plan counts";
#endif
    if (DataFolder().isEmpty()) GTEST_SKIP() << "no source tree";
    if (GetParam().onFewer) GTEST_SKIP() << "a limit of its own";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RenderUnderTheFigureTold(GetParam()), testing::ExitedWithCode(0), "finished");
}

// The save delegate, keeping the batch's closing words.
class ClosingWordsKept : public RenderAndSaveToDiskDelegate {
public:
    using RenderAndSaveToDiskDelegate::RenderAndSaveToDiskDelegate;
    void FinishedRenderingAllImages(QString const& messages) override { words = messages; }
    QString words;
};

constexpr int kSavedWidth = 3000;
constexpr int kSavedHeight = 2000;

// In this process, the pool's threads all started: the photo file saved
// with the look through the program's own host, as the window saves it, once
// under no limit, then under a limit that leaves it half its pixels' room,
// which refuses it before it is decoded with the figure of the whole save,
// then under that figure; exits 0 where the photo was then written whole.
[[noreturn]] void SaveUnderTheFigureTold(Case c, QString const& photo, QString const& folder) {
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
    RegisterFilmFilters();
    framework_test::LiveFilterScope live{DataFolder(), 2};
    StandaloneHostAdapter host;
    live.live->host = &host;
    host.addFiles({photo});
    QList<int> const ids = host.GetAllIDs();
    if (ids.size() != 1) std::exit(2);
    host.SetParametersMap(ids[0], LookSetting(c.look, live));
    Executor::Pool().setMaxThreadCount(c.threads);
    if (!velmo::test::StartEveryPoolThread()) std::exit(2);
    QString const saved =
        QDir(folder).filePath(QFileInfo(photo).completeBaseName() + QStringLiteral("_film.jpg"));
    auto const save = [&] {
        ClosingWordsKept delegate(nullptr, folder, QStringLiteral("_film"));
        host.RenderAllImagesWithDelegate(&delegate, ids);
        std::fprintf(stderr, "%s", qPrintable(delegate.words));
        return delegate.words;
    };
    if (!save().isEmpty() || !QFile::remove(saved)) std::exit(3);
    host_trim();
    std::size_t told = 0;
    {
        AddressSpaceCap const cap(test_support::AddressSpaceMapped() +
                                  std::size_t{kSavedWidth} * kSavedHeight * 3 / 2);
        told = ToldNeed(save());
    }
    if (told == 0 || QFileInfo::exists(saved)) std::exit(5);
    QString words;
    {
        AddressSpaceCap const cap(told);
        words = save();
    }
    bool whole = false;
    try {
        ImageIO written;
        written.ReadImage(saved);
        IntRect const bounds = written.InputBuffer()->bounds;
        whole = words.isEmpty() && bounds.Width() == kSavedWidth && bounds.Height() == kSavedHeight;
    } catch (...) {
    }
    std::fprintf(stderr, "under the figure told, %zu: %s\n", told,
                 whole ? "written whole" : "not written whole");
    std::exit(whole ? 0 : 6);
}

using SavedUnderTheFigureTold = AcceptedUnderALimit;

TEST_P(SavedUnderTheFigureTold, ASavesFigureIsOneAtWhichThePhotoIsWrittenWhole) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map beside every buffer more than the plan counts";
#endif
    if (DataFolder().isEmpty()) GTEST_SKIP() << "no source tree";
    QTemporaryDir const folder;
    ASSERT_TRUE(folder.isValid());
    QString const photo = folder.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(
        velmo::test::NoisyPicture(kSavedWidth, kSavedHeight, QImage::Format_RGB32).save(photo));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SaveUnderTheFigureTold(GetParam(), photo, folder.path()),
                testing::ExitedWithCode(0),
                "The photo and its look need [0-9.,]+ [MG]B of memory with what the program "
                "holds already(.|\n)*written whole");
}

std::string CaseName(testing::TestParamInfo<Case> const& info) {
    char const* const names[] = {"Crunchy", "Dreamy", "BlurEnds"};
    return std::string(names[static_cast<int>(info.param.look)]) +
           (info.param.onFewer ? "OnFewerThan" : "On") + std::to_string(info.param.threads) +
           "Threads" + (info.param.throughAHost ? "ThroughAHost" : "");
}

INSTANTIATE_TEST_SUITE_P(
    LooksAndThreads, AcceptedUnderALimit,
    testing::Values(Case{Look::kCrunchy, 1}, Case{Look::kCrunchy, 3}, Case{Look::kCrunchy, 6},
                    Case{Look::kCrunchy, 8}, Case{Look::kDreamy, 1}, Case{Look::kDreamy, 3},
                    Case{Look::kDreamy, 6}, Case{Look::kDreamy, 8}, Case{Look::kBlurEnds, 1},
                    Case{Look::kBlurEnds, 3}, Case{Look::kBlurEnds, 6}, Case{Look::kBlurEnds, 8},
                    Case{Look::kCrunchy, 8, true}, Case{Look::kDreamy, 8, true},
                    Case{Look::kBlurEnds, 8, true}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(LooksAndThreads, AcceptedUnderTheFigureTold,
                         testing::Values(Case{Look::kCrunchy, 1}, Case{Look::kCrunchy, 8},
                                         Case{Look::kDreamy, 3}, Case{Look::kBlurEnds, 1},
                                         Case{Look::kBlurEnds, 8},
                                         Case{Look::kCrunchy, 1, false, true},
                                         Case{Look::kBlurEnds, 8, false, true}),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(LooksAndThreads, SavedUnderTheFigureTold,
                         testing::Values(Case{Look::kCrunchy, 1}, Case{Look::kCrunchy, 8},
                                         Case{Look::kDreamy, 3}),
                         CaseName);

}  // namespace
