#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "RenderSupport.h"
#include "imaging/ScaleImage.h"
#include "support/AddressSpaceMapped.h"

// A source the caller gives up to the render is written over only where no
// stage reads a pixel it or another block has already written; everywhere
// else the result has a buffer of its own and the source stays as it was.
namespace framework_test {
namespace {

struct HandOver {
    char const* what;
    int reach;  // of the invert filter's main stage
    bool masked;
    double scale;
    bool overSource;
};

constexpr HandOver kHandOvers[] = {
    {"pixel by pixel", 0, false, 1.0, true},
    {"reading neighbours across blocks", 1, false, 1.0, false},
    {"pixel by pixel under a mask", 0, true, 1.0, false},
    {"pixel by pixel from a resampled source", 0, false, 0.5, false},
};

// The source as the render reads it at the scale given.
template <class T>
Image<T> SourceAtScale(Image<T> const& source, IntRect const& scaled) {
    Image<T> resampled(source.organization, scaled);
    ZkImageUtils::ScaleImage<T>(resampled, source, source.Bounds(), scaled,
                                ZkImageUtils::kInterpolateLinear);
    return resampled;
}

template <class T>
class HandedOverSource : public testing::Test {};
using SampleTypes = testing::Types<unsigned char, unsigned short>;
TYPED_TEST_SUITE(HandedOverSource, SampleTypes);

TYPED_TEST(HandedOverSource, IsWrittenOverOnlyWhereNothingReadsItAfter) {
    using T = TypeParam;
    IntRect const bounds(0, 0, 67, 45);
    for (HandOver const& c : kHandOvers) {
        SCOPED_TRACE(c.what);
        InMemoryRender<T> render(bounds, std::make_shared<InvertFilter>(16, 3, c.reach));
        Image<T> const original = imaging_test::PatternImage<T>(render.source.organization, bounds);
        IntRect const scaled = bounds.ScaledWithRounding(c.scale);
        auto const full = imaging_test::ConstantImage<T>(PixelOrganization::SingleChannel(), bounds,
                                                         static_cast<T>(1));
        auto const half = imaging_test::ConstantImage<T>(PixelOrganization::SingleChannel(), scaled,
                                                         static_cast<T>(1));
        ZkProcess::ProcessConfiguration& configuration = render.configuration;
        if (c.masked) {
            configuration.mask = std::make_shared<ZkImageBuffer>(half.buffer);
            configuration.unscaledMask = std::make_shared<ZkImageBuffer>(full.buffer);
        }
        configuration.scale = c.scale;
        configuration.output.reset();
        configuration.sourceHandedOver = true;
        ASSERT_EQ(render.Render(), kZkSuccess);

        ASSERT_NE(configuration.output, nullptr);
        EXPECT_EQ(configuration.output == configuration.input, c.overSource);
        ASSERT_EQ(configuration.output->bounds, scaled);
        Image<T> const read = c.scale == 1.0 ? original.View() : SourceAtScale(original, scaled);
        ExpectPixels(Image<T>(original.organization, *configuration.output),
                     ExpectedInversion(read, c.reach), scaled);
        if (!c.overSource) {
            EXPECT_EQ(imaging_test::Samples(render.source), imaging_test::Samples(original));
        }
    }
}

// A source that is not handed over is only read, even by a look that could
// render over it.
TYPED_TEST(HandedOverSource, IsOnlyReadWhenKeptByTheCaller) {
    using T = TypeParam;
    IntRect const bounds(0, 0, 40, 30);
    InMemoryRender<T> render(bounds, std::make_shared<InvertFilter>(16, 3, 0));
    auto const output = render.configuration.output;
    ASSERT_EQ(render.Render(), kZkSuccess);
    EXPECT_EQ(render.configuration.output, output);
    Image<T> const original = imaging_test::PatternImage<T>(render.source.organization, bounds);
    EXPECT_EQ(imaging_test::Samples(render.source), imaging_test::Samples(original));
    ExpectPixels(render.result, ExpectedInversion(original, 0), bounds);
}

// In this process, its address space capped short of the render's own copy
// of a handed-over source: the render is refused with what it takes and the
// limit, rather than told only that memory ran out. Exits 0 where it is.
[[noreturn]] void RenderACopyBeyondTheLimit() {
    IntRect const bounds(0, 0, 4000, 3000);
    InMemoryRender<unsigned char> render(bounds, std::make_shared<InvertFilter>(512, 3, 1));
    render.configuration.output.reset();
    render.configuration.sourceHandedOver = true;
    rlimit const cap{.rlim_cur = test_support::AddressSpaceMapped() + (16 << 20),
                     .rlim_max = RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &cap) != 0) std::exit(2);
    if (render.Render() != kZkOutOfMemory) std::exit(3);
    std::fprintf(stderr, "%s\n", render.configuration.failure.toUtf8().constData());
    std::exit(0);
}

TEST(HandedOverSourceCopy, ThatTheProcessCannotTakeRefusesTheRenderWithItsFigures) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map their own shadows beside every mapping";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RenderACopyBeyondTheLimit(), testing::ExitedWithCode(0),
                "The look needs at least [0-9.,]+ [MG]B of memory .*address-space limit "
                "allows it [0-9.,]+ [MG]B");
}

}  // namespace
}  // namespace framework_test
