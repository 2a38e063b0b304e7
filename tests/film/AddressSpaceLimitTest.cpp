// A far-reaching look rendered as a batch renders its photos, in a child
// process whose address space is limited (ulimit -v): the render takes what
// the process may have into account before its first pixel.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "FilmRenderSupport.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/ProgressAbortDelegate.h"
#include "framework/support/LiveFilterKit.h"
#include "imaging/HostMemory.h"
#include "imaging/budget/ProcessMemory.h"
#include "pipelines/BlockPlan.h"
#include "pipelines/LookBuilders.h"
#include "support/AddressSpaceMapped.h"

namespace {

enum class Limit { kFitsAChannelPlan, kFitsNoPlan };

// In this process: renders the look once as it is, then again under an
// address-space limit between what the plans hold (or below the least of
// them), and exits 0 where the second render ends as it must.
[[noreturn]] void RenderUnderLimit(Limit limit) {
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
    RegisterFilmFilters();
    framework_test::LiveFilterScope live;
    std::shared_ptr<Filter> const filter = GeneralFilter::CreateFilter(1);
    // Halation and the film blur read across the photo; sharpening mixes the
    // channels, so the whole working image holds them.
    FilterParameters parameters = film_test::RegisteredDefaults();
    parameters.SetParameter("IRho"_key, 60);
    parameters.SetParameter("IRhg"_key, 100.0);
    parameters.SetParameter("CFbo"_key, 40);
    parameters.SetParameter("CFbr"_key, 100.0);
    parameters.SetParameter("CFsa"_key, 60.0);
    IntRect const layer(0, 0, 2400, 1600);
    Image<unsigned char> const image =
        imaging_test::PatternImage<unsigned char>(imaging_test::Rgb(), layer);
    ZkResult unlimited = kZkFailed;
    QString why;
    auto const wide = film_test::ProcessHandedOver(filter, image, parameters,
                                                   film_test::PhotoCopy(image), unlimited, why);
    if (unlimited != kZkSuccess || !wide) std::exit(2);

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
    BlockPlan const whole = PlanBlock(look, params, layer, most);
    BlockPlan const least = PlanBlock(look, params, layer, most, 1);
    if (!whole.fits || least.fits || least.bytes >= whole.bytes) std::exit(3);
    std::size_t const work = limit == Limit::kFitsAChannelPlan
                                 ? least.bytes + (whole.bytes - least.bytes) / 2
                                 : least.bytes / 2;
    // The test's own copy of the photo is mapped before the cap is drawn, so
    // that what is mapped holds it: beside it the cap leaves the render its
    // result as it maps it, what its threads will map and the work, and no
    // slack that more threads' plans would give.
    std::shared_ptr<ZkImageBuffer> photo = film_test::PhotoCopy(image);
    std::size_t const result = static_cast<std::size_t>(layer.Width()) * layer.Height() * 3;
    rlimit const cap{.rlim_cur = test_support::AddressSpaceMapped() + host_mapped_length(result) +
                                 ReservedForThreads(params.threads) + work,
                     .rlim_max = RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &cap) != 0) std::exit(4);

    ZkResult limited = kZkFailed;
    auto const held =
        film_test::ProcessHandedOver(filter, image, parameters, std::move(photo), limited, why);
    if (limit == Limit::kFitsAChannelPlan) {
        bool const same = held && limited == kZkSuccess &&
                          std::equal(static_cast<unsigned char const*>(held->data),
                                     static_cast<unsigned char const*>(held->data) + result,
                                     static_cast<unsigned char const*>(wide->data));
        std::fprintf(stderr, "result %d, %s\n", limited, same ? "same pixels" : "other pixels");
        std::exit(same ? 0 : 5);
    }
    std::fprintf(stderr, "result %d: %s\n", limited, qPrintable(why));
    bool const refused =
        limited == kZkOutOfMemory && why.contains(QStringLiteral("address-space limit"));
    std::exit(refused ? 0 : 6);
}

// A cap drawn from the plan's count is tight: the checkers' allocators keep
// freed buffers mapped for a while and map their own shadows, and a checker
// that cannot map its own records under the cap hangs as it reports.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_THE_CHECKERS() \
    GTEST_SKIP() << "the checkers map beside every buffer more than the plan counts"
#else
#define SKIP_UNDER_THE_CHECKERS()
#endif

TEST(AddressSpaceLimit, AFarLookWithinTheLimitIsWorkedAChannelAtATime) {
    SKIP_UNDER_THE_CHECKERS();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RenderUnderLimit(Limit::kFitsAChannelPlan), testing::ExitedWithCode(0),
                "same pixels");
}

TEST(AddressSpaceLimit, AFarLookNoPlanFitsIsRefusedWithWordsThatSayWhy) {
    SKIP_UNDER_THE_CHECKERS();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The plan's refusal, not the result's ("needs at least"), which a cap
    // short of the result would give.
    EXPECT_EXIT(RenderUnderLimit(Limit::kFitsNoPlan), testing::ExitedWithCode(0),
                "The look needs [0-9.,]+ [MG]B of memory .*address-space limit");
}

}  // namespace
