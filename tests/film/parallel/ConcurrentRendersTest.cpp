// Renders through one pipeline object at once, as a preview beside the final
// render or two previews: each render prepares its picture layers in a
// context of its own, so each gives the pixels it gives alone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

#include "film/FilmFilters.h"
#include "film/FilmRenderSupport.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/support/LiveFilterKit.h"
#include "imaging/ImageTestSupport.h"

namespace {

using film_test::Converted;

// One visible layer of a factory picture, drawn with `blend`.
QString OneLayer(char const* picture, int blend) {
    return QStringLiteral("1*^*0*^*0*^*%1*^*%2*^*0*^*0.8*^*1*^*0*^*0")
        .arg(QLatin1String(picture))
        .arg(blend);
}

class ConcurrentRenders : public testing::Test {
protected:
    void SetUp() override {
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
        QString const source = QString::fromLocal8Bit(qgetenv("VELMO_SOURCE_DIR"));
        if (source.isEmpty()) GTEST_SKIP() << "VELMO_SOURCE_DIR names no source tree";
        auto const photo = film_test::ReadPhoto(QStringLiteral("Storm.jpg"));
        if (!photo) GTEST_SKIP() << "mate-backgrounds is not installed";
        RegisterFilmFilters();
        // The live filter names the factory folder the layers' pictures come from.
        live.emplace(source + QStringLiteral("/data"), 2);
        filter = GeneralFilter::CreateFilter(2);
        bytes.emplace(Converted<unsigned char>(*photo, IntRect(0, 0, 240, 160)));
        FilterParametersMap current;
        ASSERT_EQ(live->live->GetCurrentParameters(current), 0);
        FilterParameters base(current);
        base.SetParameter("CBfi"_key, true);
        base.SetParameter("CBln"_key, true);
        base.SetParameter("CBfr"_key, true);
        // Three looks that differ only in their picture layers.
        looks.assign(3, base);
        looks[0].SetParameter("TFly"_key, OneLayer("FilmCodeEdge.png", 0));
        looks[1].SetParameter("LLly"_key, OneLayer("AmberLeak.png", 2));
        looks[2].SetParameter("MEly"_key, OneLayer("CoffeeStains.png", 1));
        looks[2].SetParameter("TFly"_key, OneLayer("ScallopEdge.png", 0));
    }

    Image<unsigned char> Final(FilterParameters const& look) const {
        return film_test::RenderThroughEngine(filter, *bytes, look);
    }
    // The preview's way: the stages driven outside the engine.
    Image<unsigned char> Staged(FilterParameters const& look) const {
        return film_test::RunStages(filter->Get8BitRenderPipeline(), look, *bytes, 3);
    }

    std::optional<framework_test::LiveFilterScope> live;
    std::shared_ptr<Filter> filter;
    std::optional<Image<unsigned char>> bytes;
    std::vector<FilterParameters> looks;
};

TEST_F(ConcurrentRenders, RendersThroughOnePipelineAtOnceGiveTheirLonePixels) {
    std::vector<std::function<Image<unsigned char>()>> const renders = {
        [&] { return Final(looks[0]); }, [&] { return Final(looks[1]); },
        [&] { return Staged(looks[2]); }};
    std::vector<Image<unsigned char>> alone;
    for (auto const& render : renders) alone.push_back(render());
    // The looks differ, or a render that drew another's layers would pass.
    for (std::size_t i = 1; i < alone.size(); ++i) {
        EXPECT_NE(imaging_test::Samples(alone[i]), imaging_test::Samples(alone[0])) << i;
    }
    for (int round = 0; round < 3; ++round) {
        std::vector<std::optional<Image<unsigned char>>> results(renders.size());
        std::latch start(static_cast<std::ptrdiff_t>(renders.size()));
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < renders.size(); ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                results[i].emplace(renders[i]());
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (std::size_t i = 0; i < renders.size(); ++i) {
            ASSERT_TRUE(results[i].has_value());
            EXPECT_EQ(imaging_test::Samples(*results[i]), imaging_test::Samples(alone[i]))
                << "render " << i << " of round " << round;
        }
    }
}

}  // namespace
