// Layer lists as long as a setting file can hold: a look whose three lists
// hold 10,000 layers of one picture reaches a render, whichever road it
// takes, as the same look at the most layers a list holds. The render
// prepares the same lists, decodes the picture once and gives the same
// pixels; so it takes the time and memory of that look (bench/render_photos
// --repeat-layers measures both on a full-size photo).
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "FilmRenderSupport.h"
#include "effects/layers/MultipleLayers.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/support/LiveFilterKit.h"
#include "host/StandaloneHostAdapter.h"
#include "settings/XMLSettingReader.h"
#include "settings/XMLSettingWriter.h"
#include "support/CountedLayerReads.h"
#include "support/LayerListTexts.h"

namespace {

constexpr int kMost = MultipleLayers::kMaximumLayers;
constexpr int kListKeys[] = {"TFly"_key, "MEly"_key, "LLly"_key};

// A list of `count` Screen layers of one factory light leak.
QString Leaks(int count) {
    return velmo::test::LayerListTextOf(count, 0, [](int) {
        return velmo::test::LayerItems{QStringLiteral("AmberLeak.png"), 2, QStringLiteral("0.8")};
    });
}

struct Rendered {
    std::optional<Image<unsigned char>> pixels;
    // The lists the render prepared, as text.
    std::vector<QString> lists;
    int decoded = 0;
};

class LongLayerLists : public testing::Test {
protected:
    void SetUp() override {
        QString const source = QString::fromLocal8Bit(qgetenv("VELMO_SOURCE_DIR"));
        if (source.isEmpty()) GTEST_SKIP() << "VELMO_SOURCE_DIR names no source tree";
        auto const photo = film_test::ReadPhoto(QStringLiteral("Storm.jpg"));
        if (!photo) GTEST_SKIP() << "mate-backgrounds is not installed";
        small.emplace(film_test::Converted<unsigned char>(*photo, IntRect(0, 0, 120, 80)));
        RegisterFilmFilters();
        // The live filter names the factory folder the layers' pictures come from.
        live.emplace(source + QStringLiteral("/data"), 1);
        host.addFiles({QStringLiteral("photo.jpg")});
    }

    // The live look with every list holding `count` layers of the light leak.
    FilterParameters Look(int count) const {
        FilterParameters look = live->live->currentParameters;
        for (int key : kListKeys) look.SetParameter(key, Leaks(count));
        return look;
    }

    // The look as a setting file made by the program's writer brings it to
    // the live filter.
    FilterParameters FromSettingFile(FilterParameters const& look) {
        FilterParametersMap stored = look;
        stored.map.insert("SEls"_key, QVariantMap{{"en_US", "Long"}});
        QFile file(folder.filePath(QStringLiteral("Long.f1s")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(XMLSettingWriter::SettingFileBytes(stored,
                                                      live->live->filter->GetInternalFilterName()));
        file.close();
        FilterParametersMap read;
        EXPECT_TRUE(XMLSettingReader().ReadSettingsFromFile(file.fileName(), read));
        EXPECT_EQ(live->live->UseTheseParameters(read), 0);
        return live->live->currentParameters;
    }

    // The look as a host hands it over and the queue keeps it for its photo.
    FilterParameters FromHost(FilterParameters const& look) {
        int const id = host.GetAllIDs().value(0);
        host.SetParametersMap(id, look);
        return host.GetParametersMap(id);
    }

    // A render of the small photo through a filter of its own.
    Rendered Render(FilterParameters const& look) const {
        velmo::test::CountedLayerReads const reads;
        std::shared_ptr<Filter> const filter = GeneralFilter::CreateFilter(1);
        Rendered rendered;
        rendered.pixels.emplace(film_test::RenderThroughEngine(filter, *small, look));
        rendered.decoded = reads.Calls();
        // The lists the set-up stage fills from the look's texts.
        for (int key : kListKeys) {
            MultipleLayers list;
            list.SetValueWithText(look.GetParameter<QString>(key));
            rendered.lists.push_back(list.GetValueAsText());
        }
        return rendered;
    }

    std::optional<Image<unsigned char>> small;
    std::optional<framework_test::LiveFilterScope> live;
    StandaloneHostAdapter host;
    QTemporaryDir folder;
};

TEST_F(LongLayerLists, TenThousandLayersRenderAsTheMostAListHolds) {
    Rendered const most = Render(Look(kMost));
    ASSERT_EQ(most.lists, std::vector<QString>(3, Leaks(kMost)));
    EXPECT_EQ(most.decoded, 1);
    ASSERT_FALSE(imaging_test::Samples(*Render(Look(0)).pixels) ==
                 imaging_test::Samples(*most.pixels))
        << "the layers draw nothing";

    FilterParameters const longLook = Look(10000);
    struct Road {
        char const* name;
        FilterParameters set;
    } const roads[] = {{"as it is", longLook},
                       {"setting file", FromSettingFile(longLook)},
                       {"host", FromHost(longLook)}};
    for (Road const& road : roads) {
        SCOPED_TRACE(road.name);
        Rendered const rendered = Render(road.set);
        EXPECT_EQ(rendered.lists, most.lists);
        EXPECT_EQ(rendered.decoded, 1);
        EXPECT_TRUE(imaging_test::Samples(*rendered.pixels) == imaging_test::Samples(*most.pixels));
    }
}

}  // namespace
