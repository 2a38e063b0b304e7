/*
 * Checks what the film filters report about themselves and what they work out from their
 * parameters, without rendering a pixel. Filters are made by kind number, 0 to 2, through
 * GeneralFilter::CreateFilter, and each test that makes one first registers the film filters and
 * holds a LiveFilterScope. The identity and grain tests run over tables, where a row holds the
 * input next to the expected answers. The grain test needs no filter at all: it fills a
 * FilterParameters by key and calls a static function of BrenlowFilter.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "effects/FilmCodes.h"
#include "effects/ToneCurve.h"
#include "film/BlackAndWhite.h"
#include "film/ColorFilm.h"
#include "film/FilmFilters.h"
#include "film/VelmoFilter.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/support/LiveFilterKit.h"

namespace {

using framework_test::LiveFilterScope;
using framework_test::ScopedEnvironment;

// One row per filter kind: the number given to CreateFilter, then the answers expected from the
// filter it makes.
struct KindCase {
    int kind;
    char const* uniqueString;
    char const* internalName;
    bool grayscale;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KindCase. The number follows the name because kinds 1 and 2 share the internal name ColorFilm
// and would otherwise print alike.
void PrintTo(KindCase const& c, std::ostream* os) {
    *os << c.internalName << c.kind;
}

class FilmFilterKinds : public testing::TestWithParam<KindCase> {
protected:
    // Members are built before SetUp runs, so here the live scope already exists when the filters
    // are registered; the plain tests below register first.
    void SetUp() override { RegisterFilmFilters(); }
    LiveFilterScope live;
};

TEST_P(FilmFilterKinds, DeclareTheirIdentityAndCapabilities) {
    KindCase const& c = GetParam();
    std::shared_ptr<Filter> const filter = GeneralFilter::CreateFilter(c.kind);
    // An assertion rather than an expectation: the lines below dereference the filter, so a null
    // one must end the test here.
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->filterKind, c.kind);
    EXPECT_STREQ(filter->GetFilterUniqueString(), c.uniqueString);
    EXPECT_EQ(filter->GetInternalFilterName(), QString::fromLatin1(c.internalName));
    EXPECT_EQ(filter->Supports_Grayscale(), c.grayscale);
    // From here on the answers are the same for the three kinds, except that the pipelines must
    // point back to the very filter that was asked, not to another instance.
    EXPECT_FALSE(filter->Requires_Shape());
    EXPECT_EQ(filter->GetOutputLayerSupport(), 4);
    EXPECT_TRUE(filter->OutputIntensityEnabled());
    EXPECT_EQ(filter->GetPreviewStartHint(), 3);
    EXPECT_TRUE(filter->Supports_CMYK());
    EXPECT_FALSE(filter->Draws_Outside());
    EXPECT_EQ(filter->Get8BitRenderPipeline().filter, filter.get());
    EXPECT_EQ(filter->Get16BitRenderPipeline().filter, filter.get());
}

// Only kind 0 supports grayscale. Kind 2 has a unique string of its own but the internal name of
// kind 1, and the settings path checked at the end of these tests is built with that name.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FilmFilterKinds,
    testing::Values(KindCase{0, "Corvane Velmo Black and White", "BlackAndWhite", true},
                    KindCase{1, "Corvane Velmo Color Film", "ColorFilm", false},
                    KindCase{2, "Corvane Velmo Velmo", "ColorFilm", false}));

// VelmoFilter is a ColorFilm, so it could hand out the inherited pipelines by mistake. The dynamic
// casts look at the real type of the object behind each returned reference, at all three depths.
TEST(VelmoFilterPipelines, AreItsOwnNeverThoseOfItsColorFilmPart) {
    RegisterFilmFilters();
    LiveFilterScope live;
    auto const velmo = std::dynamic_pointer_cast<VelmoFilter>(GeneralFilter::CreateFilter(2));
    ASSERT_NE(velmo, nullptr);
    EXPECT_NE(dynamic_cast<VelmoRenderPipeline<unsigned char>*>(&velmo->Get8BitRenderPipeline()),
              nullptr);
    EXPECT_NE(dynamic_cast<VelmoRenderPipeline<unsigned short>*>(&velmo->Get16BitRenderPipeline()),
              nullptr);
    EXPECT_NE(dynamic_cast<VelmoRenderPipeline<float>*>(&velmo->Get32BitRenderPipeline()), nullptr);
    // Asking through the base must give the same object as asking the filter directly. The render
    // tests rely on this: they reach the float pipeline of a kind 2 filter through a ColorFilm
    // reference.
    ColorFilm& asColorFilm = *velmo;
    EXPECT_EQ(&asColorFilm.Get32BitRenderPipeline(), &velmo->Get32BitRenderPipeline());

    auto const colorFilm = std::dynamic_pointer_cast<ColorFilm>(GeneralFilter::CreateFilter(1));
    ASSERT_NE(colorFilm, nullptr);
    // The reverse check: a plain Color Film must not use the Velmo pipeline, so the cast has to
    // fail and give null.
    EXPECT_EQ(dynamic_cast<VelmoRenderPipeline<float>*>(&colorFilm->Get32BitRenderPipeline()),
              nullptr);
    auto const blackAndWhite =
        std::dynamic_pointer_cast<BlackAndWhite>(GeneralFilter::CreateFilter(0));
    ASSERT_NE(blackAndWhite, nullptr);
    EXPECT_EQ(blackAndWhite->Get32BitRenderPipeline().filter, blackAndWhite.get());
}

struct GrainCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    char const* label;
    bool automatic;
    int format;
    // With automatic set, the expected size scales with relative and the photo's shorter side;
    // without it, the size starts from absolute.
    double relative, absolute, push, downscale;
    // Left, top, right, bottom: {10, 20, 10010, 8420} is 10000 wide and 8400 high.
    IntRect rect;
    float size, strength;
};

void PrintTo(GrainCase const& c, std::ostream* os) {
    *os << c.label;
}

class GrainSize : public testing::TestWithParam<GrainCase> {};

TEST_P(GrainSize, FollowsTheFilmFormatThePushAndTheDownscale) {
    GrainCase const& c = GetParam();
    FilterParameters parameters;
    parameters.SetParameter("CGau"_key, c.automatic);
    parameters.SetParameter("CGff"_key, c.format);
    parameters.SetParameter("CGsr"_key, c.relative);
    parameters.SetParameter("CGsa"_key, c.absolute);
    parameters.SetParameter("BWpu"_key, c.push);
    // GrainSize writes the strength through this argument; starting from a value no row expects
    // shows when it was left unwritten.
    float strength = -1.0f;
    EXPECT_NEAR(BrenlowFilter::GrainSize(parameters, c.downscale, strength, c.rect), c.size, 1e-4);
    EXPECT_NEAR(strength, c.strength, 1e-4);
}

// Automatic sizes are the shorter side / 24, 56 or 101.6 by format, / 125, times 2.5 times
// relative, then divided by the downscale. For 3000 x 2000 that is 2000 / 24 / 125 * 2.5, about
// 1.67; for 600 x 400 it would be 0.33 and is raised to 1.5. An absolute 1.5 at downscale 3 gives
// 0.5, below one pixel: the size stays 1 and the strength drops to 0.5 instead. A push of 3 turns
// 1.5 into 2.1.
INSTANTIATE_TEST_SUITE_P(Table, GrainSize,
                         testing::Values(GrainCase{"Automatic35mm",
                                                   true,
                                                   FilmCode::fiF1,
                                                   1.0,
                                                   0,
                                                   0,
                                                   1,
                                                   {0, 0, 3000, 2000},
                                                   2000.0f / 24 / 125 * 2.5f,
                                                   1.0f},
                                         GrainCase{"AutomaticSmallPhotoClampsTo1_5",
                                                   true,
                                                   FilmCode::fiF1,
                                                   1.0,
                                                   0,
                                                   0,
                                                   1,
                                                   {0, 0, 600, 400},
                                                   1.5f,
                                                   1.0f},
                                         GrainCase{"MediumFormat",
                                                   true,
                                                   FilmCode::fiF2,
                                                   2.0,
                                                   0,
                                                   0,
                                                   1,
                                                   {10, 20, 10010, 8420},
                                                   8400.0f / 56 / 125 * 5.0f,
                                                   1.0f},
                                         GrainCase{"LargeFormat",
                                                   true,
                                                   FilmCode::fiF3,
                                                   1.0,
                                                   0,
                                                   0,
                                                   2,
                                                   {0, 0, 20000, 20000},
                                                   20000.0f / 101.6f / 125 * 2.5f / 2,
                                                   1.0f},
                                         GrainCase{"AbsoluteBelowOnePixel",
                                                   false,
                                                   FilmCode::fiF1,
                                                   1.0,
                                                   1.5,
                                                   0,
                                                   3,
                                                   {0, 0, 10, 10},
                                                   1.0f,
                                                   0.5f},
                                         GrainCase{"PushThreeIsOnePointFourTimes",
                                                   false,
                                                   FilmCode::fiF1,
                                                   1.0,
                                                   1.5,
                                                   3,
                                                   1,
                                                   {0, 0, 10, 10},
                                                   2.1f,
                                                   1.0f},
                                         GrainCase{"UnknownFormatCountsAs35mm",
                                                   true,
                                                   0,
                                                   1.0,
                                                   0,
                                                   0,
                                                   1,
                                                   {0, 0, 3000, 2000},
                                                   2000.0f / 24 / 125 * 2.5f,
                                                   1.0f}),
                         [](auto const& info) { return std::string(info.param.label); });

TEST(ToneCurveOfParameters, TheDefaultsGiveFourIdentityChannels) {
    RegisterFilmFilters();
    LiveFilterScope live;
    FilterParameters parameters;
    // The curves are read from parameters, so the defaults have to be filled in before
    // GetToneCurve is called.
    GeneralFilter::CreateFilter(0)->InitializeParameters(parameters);
    ToneCurve curve = BrenlowFilter::GetToneCurve(parameters);
    for (int channel = 0; channel < 4; ++channel) {
        auto const c = static_cast<ToneCurve::enChannel>(channel);
        // Two points are enough for a straight line; the samples below then check that it maps
        // each value to itself, at both ends and in between.
        EXPECT_EQ(curve.GetControlPoints(c).size(), 2u) << channel;
        for (float const x : {0.0f, 0.25f, 0.8f, 1.0f}) EXPECT_NEAR(curve.Sample(c, x), x, 1e-5);
    }
}

TEST(PreviousUserSettings, LieInTheEarlierProductsFolder) {
    RegisterFilmFilters();
    LiveFilterScope live;
    // Kind 2, despite the variable's name: it shares the ColorFilm folder through its internal
    // name. Both filters are made before the environment changes, so the path has to be worked out
    // at each call.
    std::shared_ptr<Filter> const colorFilm = GeneralFilter::CreateFilter(2);
    std::shared_ptr<Filter> const blackAndWhite = GeneralFilter::CreateFilter(0);
    {
        ScopedEnvironment dataHome("XDG_DATA_HOME", QByteArray("/tmp/velmo-data"));
        EXPECT_EQ(colorFilm->GetPreviousUserSettingPath(),
                  QStringLiteral("/tmp/velmo-data/Corvane/Brenlow 2/ColorFilm/"));
        EXPECT_EQ(blackAndWhite->GetPreviousUserSettingPath(),
                  QStringLiteral("/tmp/velmo-data/Corvane/Brenlow 2/BlackAndWhite/"));
    }
    // With neither variable to give a base folder, the path is expected to begin directly at
    // /Corvane.
    ScopedEnvironment noDataHome("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironment noHome("HOME", std::nullopt);
    EXPECT_EQ(colorFilm->GetPreviousUserSettingPath(),
              QStringLiteral("/Corvane/Brenlow 2/ColorFilm/"));
}

}  // namespace
