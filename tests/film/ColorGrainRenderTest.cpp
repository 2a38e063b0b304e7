// The colour grain of the film looks on a real photo, through the pipeline's
// stages cut in different ways.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QSettings>

#include "FilmRenderSupport.h"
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

// Holds a photo with a gray stripe drawn into it and the grain settings that both tests share.
// Each test picks a depth, and ExpectSameForAnyCutting does the converting, rendering and
// comparing.
class ColorGrainRender : public testing::Test {
protected:
    void SetUp() override {
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
        RegisterFilmFilters();
        live.emplace();
        filter = GeneralFilter::CreateFilter(1);
        ASSERT_NE(filter, nullptr);
        photo = film_test::ReadPhoto(QStringLiteral("Garden.jpg"));
        ASSERT_NE(photo, nullptr) << "mate-backgrounds is not installed";
        // A colourless stripe across every square: its hues come from positions.
        for (int y = 150; y < 180; ++y) {
            // Rows 150 to 179 get three equal channels that climb from 60 at x = 0 to 199 at x =
            // 139 and start again at 60 at x = 140. Drawn before any conversion, the stripe is in
            // the source at both depths.
            for (int x = 0; x < photo->Bounds().right; ++x) {
                std::fill_n(photo->At(x, y), 3, static_cast<unsigned char>(60 + x % 140));
            }
        }
        grain = film_test::RegisteredDefaults();
        grain.SetParameter("CGst"_key, 100.0);
        grain.SetParameter("CGgc"_key, 100);
        grain.SetParameter("CGgo"_key, 70);
        grain.SetParameter("BWpu"_key, 1.0);
    }
    void TearDown() override { QSettings().remove(SPEED_FAVOR_FACTOR_STR); }

    // Here the steps of 20 count from 1000, so 2000 stores 50 and 1000 stores 0. Call it before
    // RunStages, which is not handed the side.
    static void SetBlockSide(int side) {
        QSettings().setValue(SPEED_FAVOR_FACTOR_STR, (side - 1000) / 20);
    }

    // The photo's top left 1100 x 200 at depth T, rendered with 1, 2 and 8
    // tasks and blocks of side 2000 and 1000: all alike.
    template <class T>
    Image<T> ExpectSameForAnyCutting() {
        // The two getters return different types, so if constexpr drops the branch that does not
        // match T. The written return type keeps the reference, which plain deduction would turn
        // into a copy. Any T wider than one byte takes the 16-bit branch.
        RenderPipeline<T>& pipeline = [&]() -> RenderPipeline<T>& {
            if constexpr (sizeof(T) == 1) {
                return filter->Get8BitRenderPipeline();
            } else {
                return filter->Get16BitRenderPipeline();
            }
        }();
        // 1100 lies between the two block sides, so only blocks of 1000 split the width.
        Image<T> const source = Converted<T>(*photo, IntRect(0, 0, 1100, 200));
        SetBlockSide(2000);
        Image<T> reference = RunStages(pipeline, grain, source, 1);
        auto const expected = imaging_test::Samples(reference);
        for (int side : {2000, 1000}) {
            SetBlockSide(side);
            for (int tasks : {1, 2, 8}) {
                EXPECT_EQ(imaging_test::Samples(RunStages(pipeline, grain, source, tasks)),
                          expected)
                    << "block side " << side << ", " << tasks << " tasks";
            }
        }
        int changed = 0;
        auto const before = imaging_test::Samples(source);
        // Equal results prove little if the grain did nothing, so more than half of the samples
        // must differ from the source.
        for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != expected[i];
        EXPECT_GT(changed, static_cast<int>(before.size()) / 2);
        // Colourless pixels took hues.
        int coloured = 0;
        // Row 160 lies inside the gray stripe, where red and blue were equal; a difference can
        // only come from the render.
        for (int x = 0; x < 1100; ++x)
            coloured += reference.At(x, 160)[0] != reference.At(x, 160)[2];
        EXPECT_GT(coloured, 100);
        return reference;
    }

    // Optional, so that it is built only after SetUp has set the names and registered the filters.
    // Declared before the filter, it is destroyed after it.
    std::optional<framework_test::LiveFilterScope> live;
    std::shared_ptr<Filter> filter;
    std::unique_ptr<Image<unsigned char>> photo;
    FilterParameters grain;
};

TEST_F(ColorGrainRender, EightBitPixelsDoNotDependOnThreadsTasksOrBlocks) {
    Image<unsigned char> const result = ExpectSameForAnyCutting<unsigned char>();
    // At 1:1 for a look by eye: grain on the left half, the photo on the right.
    QImage picture(1100, 200, QImage::Format_RGB888);
    // Both halves are copied as packed bytes, three to a pixel, so the right half begins at byte
    // 1650 of the row. scanLine is asked for each row because QImage may pad its rows.
    for (int y = 0; y < 200; ++y) {
        std::copy(result.At(0, y), result.At(550, y), picture.scanLine(y));
        std::copy(photo->At(550, y), photo->At(1100, y), picture.scanLine(y) + 550 * 3);
    }
    QString const path = velmo::test::OutputPath("ColorGrain.png");
    EXPECT_TRUE(picture.save(path));
}

TEST_F(ColorGrainRender, SixteenBitPixelsDoNotDependOnThreadsTasksOrBlocks) {
    // The returned image is not needed here: the checks are all made inside the call.
    ExpectSameForAnyCutting<unsigned short>();
}

}  // namespace
