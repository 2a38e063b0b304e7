// A driven render under an address-space limit (ulimit -v) that leaves it
// what its plan counts beside what the process has mapped: the buffers its
// steps take, each at the address space it takes, the lines each thread of a
// blur holds, and what the allocator keeps for reuse are all counted, and
// the threads that run already are mapped already. So it renders, rather
// than running out of memory half-way or being refused.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "imaging/HostMemory.h"
#include "imaging/RenderException.h"
#include "pipelines/SteppedLook.h"
#include "support/AddressSpaceMapped.h"
#include "support/PoolThreads.h"

namespace {

using imaging_test::NeverAbort;
using imaging_test::PatternImage;
using imaging_test::Samples;
using pipelines_test::FarLook;
using pipelines_test::LayerRecord;
using pipelines_test::SteppedLook;

// What the limit leaves beside the plan: the few pages the process's own
// small allocations take meanwhile.
constexpr std::size_t kLeeway = std::size_t{1} << 20;

// The look over a pattern photo of `layer`, rendered into params.output in
// pieces of at most `most` bytes; throws where it runs out of memory or is
// refused.
std::vector<unsigned char> Render(FilterParameters const& parameters, IntRect const& layer,
                                  std::size_t most, std::size_t limit = 0) {
    NeverAbort never;
    RenderParameters<unsigned char> params =
        LayerRecord<unsigned char>(parameters, never, layer, 7);
    params.input = std::make_shared<Image<unsigned char>>(
        PatternImage<unsigned char>(imaging_test::Rgb(), layer));
    params.output = std::make_shared<Image<unsigned char>>(imaging_test::Rgb(), layer);
    params.threads = Executor::Pool().maxThreadCount();
    MultipleLayers const layers;
    FilmLook<unsigned char> const look = SteppedLook(params, layers);
    Image<unsigned char> pixels(*params.output, layer);
    imaging_test::LockedRecordingSink sink;
    if (limit) {
        BlockPlan const plan = PlanBlock(look, params, layer, most);
        rlimit const cap{.rlim_cur = test_support::AddressSpaceMapped() + plan.bytes + kLeeway,
                         .rlim_max = RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &cap) != 0) std::exit(9);
    }
    DriveLook(look, params, pixels, sink, most);
    // The copy of the result is the test's, not the render's: made uncapped.
    rlimit const none{.rlim_cur = RLIM_INFINITY, .rlim_max = RLIM_INFINITY};
    if (limit && setrlimit(RLIMIT_AS, &none) != 0) std::exit(9);
    return Samples(*params.output);
}

// In this process: every thread of the pool runs, a render of another size
// leaves buffers of other lengths kept for reuse, and the look is rendered
// once as it is and once within its plan; exits 0 where that gives the same
// pixels.
[[noreturn]] void RenderWithinThePlan() {
    Executor::Pool().setMaxThreadCount(4);
    if (!velmo::test::StartEveryPoolThread()) std::exit(2);
    FilterParameters const parameters = FarLook(0.9);
    IntRect const layer(0, 0, 1600, 1200);
    std::size_t const most = WorkingBytesAtMost(layer) / 2;
    Render(parameters, IntRect(0, 0, 1900, 1300), WorkingBytesAtMost(layer));
    std::vector<unsigned char> const wide = Render(parameters, layer, most);
    try {
        bool const same =
            Render(parameters, layer, most, test_support::AddressSpaceMapped()) == wide;
        std::fprintf(stderr, "%s\n", same ? "same pixels" : "other pixels");
        std::exit(same ? 0 : 3);
    } catch (RenderRefusedException const& refused) {
        std::fprintf(stderr, "refused: %s\n", qPrintable(refused.why));
    } catch (std::bad_alloc const&) {
        std::fprintf(stderr, "ran out of memory\n");
    }
    std::exit(4);
}

TEST(AddressSpace, ARenderTheLimitLeavesWhatItsPlanCountsRenders) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map their own shadows beside every buffer";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RenderWithinThePlan(), testing::ExitedWithCode(0), "same pixels");
}

}  // namespace
