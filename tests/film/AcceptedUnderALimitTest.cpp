// Looks under address-space limits (ulimit -v) from below the least their
// plans hold to above the most, on one to eight threads, each in a child
// process as a batch renders its photos: every render either finishes, with
// the pixels of the render under no limit, or is refused before its first
// picture with words that say why; none runs out of memory half-way.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FilmRenderSupport.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/support/LiveFilterKit.h"
#include "imaging/Executor.h"
#include "imaging/budget/ProcessMemory.h"
#include "pipelines/BlockPlan.h"
#include "pipelines/LookBuilders.h"
#include "settings/XMLSettingReader.h"
#include "support/AddressSpaceMapped.h"
#include "support/PoolThreads.h"

namespace {

enum class Look { kCrunchy, kDreamy, kBlurEnds };

struct Case {
    Look look;
    int threads;
};

QString DataFolder() {
    QString const source = QString::fromLocal8Bit(qgetenv("VELMO_SOURCE_DIR"));
    return source.isEmpty() ? QString() : source + QStringLiteral("/data");
}

// The Color Film filter's defaults with a factory look's setting over them,
// or the glow, film blur and sharpening at their widest.
FilterParameters LookParameters(Look look, framework_test::LiveFilterScope& live) {
    FilterParametersMap current;
    if (live.live->GetCurrentParameters(current) != 0) std::exit(2);
    if (look == Look::kBlurEnds) {
        FilterParameters parameters(current);
        parameters.SetParameter("IRho"_key, 60);
        parameters.SetParameter("IRhg"_key, 100.0);
        parameters.SetParameter("CFbo"_key, 40);
        parameters.SetParameter("CFbr"_key, 100.0);
        parameters.SetParameter("CFsa"_key, 60.0);
        parameters.SetParameter("CFsr"_key, 100.0);
        return parameters;
    }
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
    return FilterParameters(current);
}

// In this process, the pool's threads all started: the look once under no
// limit, then under limits that leave its render half the least its plans
// hold, the least, between the least and the most, the most and twice that;
// exits 0 where every render finished with the same pixels or was refused
// with words, the first refused and some finished.
[[noreturn]] void RenderUnderEveryLimit(Case c) {
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
    RegisterFilmFilters();
    framework_test::LiveFilterScope live(DataFolder(), 2);
    std::shared_ptr<Filter> const filter = GeneralFilter::CreateFilter(2);
    FilterParameters const parameters = LookParameters(c.look, live);
    Executor::Pool().setMaxThreadCount(c.threads);
    if (!velmo::test::StartEveryPoolThread()) std::exit(2);
    IntRect const layer(0, 0, 900, 600);
    Image<unsigned char> const image =
        imaging_test::PatternImage<unsigned char>(imaging_test::Rgb(), layer);
    std::size_t const result = static_cast<std::size_t>(layer.Width()) * layer.Height() * 3;
    // The photo as a batch hands it over, decoded before the render.
    auto const photoOf = [&] {
        auto photo = std::make_shared<ZkImageBuffer>(layer, 1, 3);
        photo->CopyFrom(layer, image.buffer);
        return photo;
    };
    auto const render = [&](std::shared_ptr<ZkImageBuffer> photo, ZkResult& code, QString& why) {
        ZkProcess::ProcessConfiguration configuration =
            film_test::WholeImageConfiguration(filter, image, parameters, true);
        configuration.input = photo;
        configuration.sourceHandedOver = true;
        code = ZkProcess::ProcessImage(configuration);
        why = configuration.failure;
        return configuration.output;
    };
    ZkResult code = kZkFailed;
    QString why;
    auto const wide = render(photoOf(), code, why);
    if (code != kZkSuccess || !wide) std::exit(3);

    // The plans of the render as the engine makes them.
    imaging_test::NeverAbort never;
    RenderContext context(filter->Get8BitRenderPipeline().NewState(nullptr));
    ZkProcess::ProcessConfiguration const described =
        film_test::WholeImageConfiguration(filter, image, parameters, true);
    RenderParameters<unsigned char> params;
    static_cast<RenderRecord<unsigned char>&>(params) = ZkProcess::RenderRecordOf<unsigned char>(
        described, {layer, layer, 1.0}, {}, never, context, 1, false);
    params.input = std::make_shared<Image<unsigned char>>(image.organization, layer);
    SharedParameters<unsigned char> lists;
    FilmLook<unsigned char> const look = ColorFilmLook(params, lists);
    std::size_t const most = WorkingBytesAtMost(layer);
    std::size_t const whole = PlanBlock(look, params, layer, most).bytes;
    std::size_t const least = std::min(whole, PlanBlock(look, params, layer, most, 1).bytes);

    int finished = 0;
    int refused = 0;
    for (double const share : {-0.5, 0.0, 0.5, 1.0, 2.0}) {
        std::size_t const work =
            share < 0.0
                ? least / 2
                : least + static_cast<std::size_t>(share * static_cast<double>(whole - least));
        std::shared_ptr<ZkImageBuffer> photo = photoOf();
        std::size_t const limit =
            test_support::AddressSpaceMapped() + result + ReservedForThreads(params.threads) + work;
        rlimit const cap{.rlim_cur = limit, .rlim_max = RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &cap) != 0) std::exit(4);
        auto const held = render(std::move(photo), code, why);
        rlimit const none{.rlim_cur = RLIM_INFINITY, .rlim_max = RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &none) != 0) std::exit(4);
        bool const same = held && code == kZkSuccess &&
                          std::equal(static_cast<unsigned char const*>(held->data),
                                     static_cast<unsigned char const*>(held->data) + result,
                                     static_cast<unsigned char const*>(wide->data));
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

class AcceptedUnderALimit : public testing::TestWithParam<Case> {};

TEST_P(AcceptedUnderALimit, FinishesOrIsRefusedBeforeItsFirstPicture) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map beside every buffer more than the plan counts";
#endif
    if (DataFolder().isEmpty()) GTEST_SKIP() << "no source tree";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RenderUnderEveryLimit(GetParam()), testing::ExitedWithCode(0), "finished");
}

std::string CaseName(testing::TestParamInfo<Case> const& info) {
    char const* const names[] = {"Crunchy", "Dreamy", "BlurEnds"};
    return std::string(names[static_cast<int>(info.param.look)]) + "On" +
           std::to_string(info.param.threads) + "Threads";
}

INSTANTIATE_TEST_SUITE_P(LooksAndThreads, AcceptedUnderALimit,
                         testing::Values(Case{Look::kCrunchy, 1}, Case{Look::kCrunchy, 3},
                                         Case{Look::kCrunchy, 6}, Case{Look::kCrunchy, 8},
                                         Case{Look::kDreamy, 1}, Case{Look::kDreamy, 3},
                                         Case{Look::kDreamy, 6}, Case{Look::kDreamy, 8},
                                         Case{Look::kBlurEnds, 1}, Case{Look::kBlurEnds, 3},
                                         Case{Look::kBlurEnds, 6}, Case{Look::kBlurEnds, 8}),
                         CaseName);

}  // namespace
