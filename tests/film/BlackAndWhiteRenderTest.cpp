/*
 * Renders a crop of a photo with a black and white look, its effects turned on, and checks that
 * the pixels do not depend on how the work is cut. One test runs the pipelines' stages directly at
 * 8 bits, 16 bits and float; the other goes through the engine and saves the picture. Both start
 * from the fixture's one 8-bit crop and one parameter set. The block side travels through
 * QSettings and not as an argument, so it must be stored before a render, and it is removed after
 * each test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QSettings>

#include "FilmRenderSupport.h"
#include "film/BlackAndWhite.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/SettingsKeys.h"
#include "framework/support/LiveFilterKit.h"
#include "imaging/ImageTestSupport.h"
#include "support/OutputPath.h"

namespace {

using film_test::Converted;
using film_test::RunStages;
using framework_test::LiveFilterScope;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Still wider than the smaller block side, so that a render has two blocks.
constexpr IntRect kBlackAndWhitePhotoCrop(200, 300, 1800, 330);
#else
// Wider than 1500 and narrower than 2500 pixels, so the smaller block side used below splits the
// photo and the larger does not.
constexpr IntRect kBlackAndWhitePhotoCrop(200, 300, 1900, 700);
#endif

// A live Black and White filter and a photo crop placed at (0, 0), as the
// engine's layer.
class BlackAndWhiteRender : public testing::Test {
protected:
    void SetUp() override {
        // QSettings() finds its store by these two names, so they are set before the block side is
        // written.
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
        RegisterFilmFilters();
        live.emplace();
        filter = GeneralFilter::CreateFilter(0);
        ASSERT_NE(filter, nullptr);
        auto const photo = film_test::ReadPhoto(QStringLiteral("RainDrops.jpg"));
        ASSERT_NE(photo, nullptr) << "mate-backgrounds is not installed";
        Image<unsigned char> const crop = Converted<unsigned char>(*photo, kBlackAndWhitePhotoCrop);
        IntRect const origin = kBlackAndWhitePhotoCrop.OffsetToOrigin();
        source = std::make_unique<Image<unsigned char>>(crop.organization, origin);
        // Describes the crop's memory again under bounds that begin at (0, 0), so both sides of
        // the copy use the same coordinates.
        source->buffer.CopyFrom(origin, ZkImageBuffer(crop.buffer.data, crop.buffer.rowBytes,
                                                      origin, 1, crop.pixelStep));
    }
    // The setting outlives the process, so a side left behind would reach later tests and runs.
    // GoogleTest calls this even where an assertion in SetUp fails.
    void TearDown() override { QSettings().remove(SPEED_FAVOR_FACTOR_STR); }

    // Stores the side as steps of 20 above 1500: 2500 gives 50 and 1500 gives 0. The integer
    // division drops a remainder, so 1510 would store 0 too.
    static void SetBlockSide(int side) {
        QSettings().setValue(SPEED_FAVOR_FACTOR_STR, (side - 1500) / 20);
    }

    // Every effect of the look at work.
    static FilterParameters EveryEffect() {
        FilterParameters p = film_test::RegisteredDefaults();
        // The first element names std::pair and so fixes the type of the rest: each value must be
        // a double. The text parameter is therefore set apart, after the loop.
        for (auto [key, value] : {std::pair{"CFbo"_key, 40.0},
                                  {"BWpu"_key, 1.0},
                                  {"CFsa"_key, 60.0},
                                  {"IRho"_key, 40.0},
                                  {"IRco"_key, 40.0},
                                  {"CGst"_key, 60.0},
                                  {"CGgo"_key, 30.0},
                                  {"EXva"_key, 50.0},
                                  {"BW1s"_key, 80.0},
                                  {"BW1p"_key, 30.0},
                                  {"BW2s"_key, 60.0},
                                  {"BW2p"_key, 80.0},
                                  {"Intn"_key, 90.0},
                                  {"DSst"_key, 30.0},
                                  {"DSss"_key, 30.0}}) {
            p.SetParameter(key, value);
        }
        p.SetParameter("BWcm"_key, QStringLiteral("40 45 15 1"));
        return p;
    }

    // The render through the engine and a host of the tests' own.
    Image<unsigned char> Render(FilterParameters const& parameters, bool multithreaded) {
        return film_test::RenderThroughEngine(filter, *source, parameters, multithreaded);
    }

    // The render at one depth is the same, bit for bit, for 1, 2, 3 or 8
    // tasks and for blocks of 1500 or 2500 pixels.
    template <class T>
    void ExpectTheSameForAnyCutting(RenderPipeline<T>& pipeline, FilterParameters const& p) {
        Image<T> const input = Converted<T>(*source, source->Bounds());
        SetBlockSide(2500);
        auto const reference = imaging_test::Samples(RunStages(pipeline, p, input, 1));
        for (int side : {2500, 1500}) {
            SetBlockSide(side);
            for (int tasks : {1, 2, 3, 8}) {
                // Under a sanitizer only 3 and 8 tasks are compared; the reference still comes
                // from one task.
                if (film_test::kSanitized && tasks < 3) continue;
                EXPECT_EQ(imaging_test::Samples(RunStages(pipeline, p, input, tasks)), reference)
                    << tasks << " tasks, blocks of " << side;
            }
        }
        // Without this, a pipeline that handed its input straight through would pass every
        // comparison above.
        EXPECT_NE(imaging_test::Samples(input), reference);
    }

    std::optional<LiveFilterScope> live;
    std::shared_ptr<Filter> filter;
    std::unique_ptr<Image<unsigned char>> source;
};

TEST_F(BlackAndWhiteRender, EachDepthRendersAlikeForAnyCutting) {
    FilterParameters const p = EveryEffect();
    {
        SCOPED_TRACE("8 bits");
        ExpectTheSameForAnyCutting(filter->Get8BitRenderPipeline(), p);
    }
    {
        SCOPED_TRACE("16 bits");
        ExpectTheSameForAnyCutting(filter->Get16BitRenderPipeline(), p);
    }
    {
        SCOPED_TRACE("float");
        // The cast is unchecked: it relies on CreateFilter(0) in SetUp having made a
        // BlackAndWhite.
        ExpectTheSameForAnyCutting(static_cast<BlackAndWhite&>(*filter).Get32BitRenderPipeline(),
                                   p);
    }
}

// Through the engine on one thread and on all, saved for a look by eye.
TEST_F(BlackAndWhiteRender, TheEngineRendersATonedPhoto) {
    FilterParameters const p = EveryEffect();
    Image<unsigned char> const one = Render(p, false);
    Image<unsigned char> const all = Render(p, true);
    EXPECT_EQ(imaging_test::Samples(all), imaging_test::Samples(one));
    // Toned: red and blue of a pixel differ, where the source's gray would not.
    int toned = 0;
    IntRect const& b = all.Bounds();
    // Every seventh pixel of every seventh row is one in 49. Of a 700 x 70 picture that is 1000
    // samples, and more than 500 must be toned.
    for (int y = b.top; y < b.bottom; y += 7) {
        for (int x = b.left; x < b.right; x += 7) toned += all.At(x, y)[0] != all.At(x, y)[2];
    }
    EXPECT_GT(toned, b.Width() * b.Height() / 49 / 2);

    QImage picture(b.Width(), b.Height(), QImage::Format_RGB888);
    for (int y = 0; y < b.Height(); ++y) {
        std::copy(all.At(0, y), all.At(0, y) + b.Width() * 3, picture.scanLine(y));
    }
    QString const path = velmo::test::OutputPath("BlackAndWhite.png");
    EXPECT_TRUE(picture.save(path));
}

}  // namespace
