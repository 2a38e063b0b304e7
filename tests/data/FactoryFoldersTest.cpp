/*
 * Holds the factory settings and textures on disk to fixed lists and rules. The folder tests group
 * looks by category or walk the live settings tree. The loading test reads the .f1s files of two
 * filters through XMLSettingReader and holds their keys and value types to ParameterTypeRegistry
 * and LookGroupKeys. The picture test follows the looks' layer texts to PNG files. The fixture
 * must have registered the filters first, because value types are looked up in the shared
 * registry.
 */
#include <QDir>
#include <QFileInfo>
#include <QMap>

#include "FactoryDataFixture.h"
#include "FactoryLooks.h"
#include "LookSettings.h"
#include "effects/layers/MultipleLayers.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "host/ImageIO.h"
#include "settings/SettingsTreeWidget.h"
#include "settings/XMLSettingReader.h"

namespace {

using data_test::FactoryFolder;
using data_test::TexturesFolder;

// The names of each category of a filter's factory folder, in listing order;
// the top-level settings under the empty category.
QMap<QString, QStringList> NamesByCategory(QString const& filterName) {
    // QMap sorts its keys, so the order in which categories are met is lost, while the names
    // inside a category keep the listing order.
    QMap<QString, QStringList> names;
    for (FactoryLook const& look : ListFactoryLooks(FactoryFolder(filterName), filterName)) {
        names[look.category].append(look.name);
    }
    return names;
}

class FactoryFolders : public data_test::FactoryData {};

TEST_F(FactoryFolders, TheColorFilmFolderHoldsNeutralAndEveryStripLookInStripOrder) {
    QMap<QString, QStringList> const names = NamesByCategory(QStringLiteral("ColorFilm"));
    // The keys come out sorted, with the empty category before "Film". The name lists below are
    // compared in order, so a look in the wrong place fails just as a missing one does.
    EXPECT_EQ(names.keys(), QStringList({"", "Film", "Frame", "Mood"}));
    EXPECT_EQ(names.value(""), QStringList({"Neutral"}));
    EXPECT_EQ(names.value("Film"),
              QStringList({"Bypass", "Desaturated", "Faded", "Yellowed", "Teal", "Velvet",
                           "Oldachrome", "Flash SX-70", "2 Strip", "Ultra Contrast", "Emerald",
                           "Overexposed", "Flash Blue", "Inflamed"}));
    EXPECT_EQ(
        names.value("Mood"),
        QStringList({"Crisp", "Crunchy", "Fine Grain", "Gritty", "Pushed", "Glamour", "Dreamy",
                     "Cheap Lens", "Plastic Lens", "Light Leak", "Sunburn", "Enlargement"}));
    EXPECT_EQ(
        names.value("Frame"),
        QStringList({"Vignette", "Coffee", "Peeled", "Viewfinder", "Dirty", "Film Code", "Grunge",
                     "Telescope", "Portrait", "Negative", "Crumpled", "Scallop", "Burn"}));
}

// The live Velmo filter's factory settings tree, which the look strips take
// their categories from, holds "Neutral" at the top and each strip's looks.
TEST_F(FactoryFolders, TheVelmoFactoryTreeHoldsNeutralAndTheThreeStripCategories) {
    SettingsTreeWidget const tree(kFactorySettings);
    // The top level is kept as a list and its order is checked. Children go into sets, so a look
    // missing from a strip is caught but a different order is not.
    QStringList top;
    QMap<QString, QSet<QString>> children;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem const* const item = tree.topLevelItem(i);
        top.append(item->text(0));
        for (int c = 0; c < item->childCount(); ++c) {
            children[item->text(0)].insert(item->child(c)->text(0));
        }
    }
    EXPECT_EQ(top, QStringList({"Neutral", "Film", "Frame", "Mood"}));
    for (QString const category : {"Film", "Mood", "Frame"}) {
        QStringList const order = LookStripOrder(category);
        EXPECT_EQ(children.value(category), QSet<QString>(order.cbegin(), order.cend()))
            << qPrintable(category);
    }
}

TEST_F(FactoryFolders, TheBlackAndWhiteFolderHoldsNeutralAndClassicLooks) {
    QMap<QString, QStringList> const names = NamesByCategory(QStringLiteral("BlackAndWhite"));
    EXPECT_EQ(names.value(""), QStringList({"Neutral"}));
    // The names are left open here; a Classic look can be added without touching this test.
    EXPECT_GE(names.value("Classic").size(), 5);
}

// Every file is a setting the settings store reads back whole: its names, a
// value of the registered type for every key, and for a strip look exactly
// the keys its group's gate switches, with its own name as the partial setting.
TEST_F(FactoryFolders, EveryLookLoadsThroughTheSettingsStoreAndKeepsToItsGroup) {
    ParameterTypeRegistry const& registry = ParameterTypeRegistry::single;
    // For each strip category, the key under which a look stores its own name.
    QMap<QString, int> const partialKeys = {
        {"Film", "PSfi"_key}, {"Mood", "PSln"_key}, {"Frame", "PSfr"_key}};
    int looks = 0;
    for (QString const filterName : {"ColorFilm", "BlackAndWhite"}) {
        QDir const folder(FactoryFolder(filterName));
        QStringList const files = folder.entryList({"*.f1s"}, QDir::Files);
        // Without this, an empty or missing folder would run the loop zero times.
        ASSERT_FALSE(files.isEmpty()) << qPrintable(filterName);
        for (QString const& file : files) {
            SCOPED_TRACE(qPrintable(file));
            QString name, category, description;
            ASSERT_TRUE(XMLSettingReader().ValidateSettingInFile(folder.filePath(file), filterName,
                                                                 name, category, description));
            FilterParametersMap map;
            ASSERT_TRUE(XMLSettingReader().ReadSettingsFromFile(folder.filePath(file), map));
            // The description is a map from locale to text, and the en_US entry must not be empty.
            EXPECT_FALSE(map.map.value("SEld"_key).toMap().value("en_US").toString().isEmpty());
            EXPECT_EQ(map.map.value("SEna"_key).toString(), name);
            EXPECT_EQ(map.map.value("SEca"_key).toString(), category);
            for (auto entry = map.map.cbegin(); entry != map.map.cend(); ++entry) {
                auto const type = registry.GetTypeForKey(entry.key());
                // The type must match exactly: a whole number stored as an int under a key
                // registered as double fails, though it would convert.
                EXPECT_EQ(entry->metaType().id(), static_cast<int>(type)) << entry.key();
            }
            // Looks outside the three strips, such as "Classic", skip the exact key check.
            // ColorFilm's top-level look must in addition read "Neutral" under the three partial
            // keys.
            if (!partialKeys.contains(category)) {
                if (category.isEmpty() && filterName == QLatin1String("ColorFilm")) {
                    for (int key : {"PSfi"_key, "PSln"_key, "PSfr"_key}) {
                        EXPECT_EQ(map.map.value(key).toString(), "Neutral");
                    }
                }
                ++looks;
                continue;
            }
            int const partial = partialKeys.value(category);
            EXPECT_EQ(map.map.value(partial).toString(), name);
            QList<int> expected = LookGroupKeys(category);
            expected.append(partial);
            for (int key : {"SEna"_key, "SEca"_key, "SEls"_key, "SElc"_key, "SEld"_key}) {
                expected.append(key);
            }
            QList<int> stored = map.map.keys();
            // QMap::keys() is ascending, so the expected keys are sorted to match. As these are
            // lists and not sets, a key expected twice would fail too.
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(stored, expected);
            ++looks;
        }
    }
    // ColorFilm gives 1 Neutral, 14 Film, 12 Mood and 13 Frame looks, 40 in all. BlackAndWhite
    // adds Neutral and at least five Classic looks, so the least is 46.
    EXPECT_GE(looks, 1 + 14 + 12 + 13 + 6);
}

// Every picture a look's layers name is in the textures folder and decodes;
// every picture there is used by some look.
TEST_F(FactoryFolders, EveryLayerPictureALookNamesExistsAndDecodes) {
    QSet<QString> named;
    for (QString const filterName : {"ColorFilm", "BlackAndWhite"}) {
        for (FactoryLook const& look : ListFactoryLooks(FactoryFolder(filterName), filterName)) {
            FilterParametersMap map;
            ASSERT_TRUE(MergeSettingFile(look.path, map));
            for (int key : {"LLly"_key, "TFly"_key, "MEly"_key}) {
                if (!map.map.contains(key)) continue;
                MultipleLayers layers;
                layers.SetValueWithText(map.map.value(key).toString());
                EXPECT_EQ(layers.GetBaseFolder(), TexturesFolder() + "/");
                for (int i = 0; i < layers.Count(); ++i) {
                    // Hidden layers do not count as use, so a picture named by hidden layers alone
                    // fails the comparison with the folder below.
                    if (layers.GetLayer(i)->IsVisible())
                        named.insert(layers.GetLayer(i)->GetFilename());
                }
            }
        }
    }
    // Keeps the set comparison below from passing with both sides empty.
    EXPECT_GE(named.size(), 10);
    QStringList const pictures = QDir(TexturesFolder()).entryList({"*.png"}, QDir::Files);
    EXPECT_EQ(QSet<QString>(pictures.cbegin(), pictures.cend()), named);
    for (QString const& name : named) {
        SCOPED_TRACE(qPrintable(name));
        std::shared_ptr<Image<unsigned char>> picture;
        // Zero means success. The assertion must stop the test here, since the picture is
        // dereferenced next.
        ASSERT_EQ(ImageIO::ReadByteImage(picture, TexturesFolder() + "/" + name), 0);
        // Large enough to stay sharp in a preview, small enough to render fast.
        IntRect const bounds = picture->Bounds();
        EXPECT_GE(bounds.Width(), 600);
        EXPECT_LE(bounds.Width() * bounds.Height(), 1200 * 800);
        // The cast matters: in integers 1200 / 800 would give 1. A picture of 1200 by 800 has the
        // ratio 1.5 and just meets the limit of 960,000 pixels.
        EXPECT_NEAR(double(bounds.Width()) / bounds.Height(), 1.5, 0.01);
    }
}

}  // namespace
