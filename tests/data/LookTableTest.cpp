/*
 * Follows look tables from text to finished data files. The table tests feed ReadLookTable short
 * texts; the value tests turn texts into stored values with LookValueFromText and whole looks into
 * parameter maps with LookParameters. The last two run the source tree's own tables, one against
 * the key ranges, one through WriteFactoryData, whose output is compared with the kept files. Both
 * narrow the shared ParameterTypeRegistry::single to one filter's vocabulary on the way, so they
 * restore it at their end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

#include "FactoryData.h"
#include "FactoryDataFixture.h"
#include "FactoryPictures.h"
#include "LookSettings.h"
#include "LookTable.h"
#include "LookValues.h"
#include "effects/layers/MultipleLayers.h"
#include "film/FilmDefaults.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"

namespace {

// Where Qt's painter blends colours, a picture painted on one processor may
// differ from one painted on another by one step in a sample, in a few
// pixels (18 of 960,000 between two Intel processors). A picture within one
// step in every sample and in at most one pixel in a thousand is the same
// painting; a stale or edited one differs in far more.
testing::AssertionResult SamePainting(QImage painted, QImage kept) {
    // A common 32-bit format lets the scan lines be read as QRgb, whatever format the files decode
    // to. The images are passed by value, so the caller's stay as they were.
    painted = painted.convertToFormat(QImage::Format_ARGB32);
    kept = kept.convertToFormat(QImage::Format_ARGB32);
    if (painted.size() != kept.size()) return testing::AssertionFailure() << "another size";
    qsizetype pixels = 0;
    for (int y = 0; y < painted.height(); ++y) {
        auto const* const a = reinterpret_cast<QRgb const*>(painted.constScanLine(y));
        auto const* const b = reinterpret_cast<QRgb const*>(kept.constScanLine(y));
        for (int x = 0; x < painted.width(); ++x) {
            if (a[x] == b[x]) continue;
            ++pixels;
            // The largest step among the four channels counts, alpha included, so a change in
            // transparency alone is noticed.
            int const step = std::max(
                {std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                 std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
            // A single pixel two steps off fails at once, however few pixels differ.
            if (step > 1) {
                return testing::AssertionFailure()
                       << "pixel " << x << "," << y << " differs by " << step << " steps";
            }
        }
    }
    // For 1200 by 800 this allows 960 pixels. The division rounds down, so a picture of fewer than
    // 1000 pixels may not differ at all.
    qsizetype const most = qsizetype(painted.width()) * painted.height() / 1000;
    if (pixels > most) {
        return testing::AssertionFailure() << pixels << " pixels differ, more than " << most;
    }
    return testing::AssertionSuccess();
}

// A name not among the factory pictures gives false, which leads the caller to the strict
// comparison.
bool BlendedByQt(QString const& name) {
    for (FactoryPicture const& picture : FactoryPictures()) {
        if (name == QLatin1String(picture.fileName)) return picture.blendedByQt;
    }
    return false;
}

TEST(LookTable, ReadsLooksWithTheirCategoriesDescriptionsAndValues) {
    LookTable table;
    QString error;
    ASSERT_TRUE(ReadLookTable(QStringLiteral("# a comment\n"
                                             "filter ColorFilm\n"
                                             "look Neutral\n"
                                             "  defaults\n"
                                             "look Film / Flash SX-70\n"
                                             "\tdescription  Soft   and warm.\n"
                                             "  CFfd   30\n"
                                             "  CFfc rgb 1 2 3\n"),
                              table, error))
        << qPrintable(error);
    EXPECT_EQ(table.filterName, "ColorFilm");
    // Asserted, because the lines below index into the list.
    ASSERT_EQ(table.looks.size(), 2);
    EXPECT_TRUE(table.looks[0].defaults);
    EXPECT_EQ(table.looks[0].category, "");
    EXPECT_EQ(table.looks[1].category, "Film");
    EXPECT_EQ(table.looks[1].name, "Flash SX-70");
    // Runs of spaces inside a description shrink to one, and the indent may be a tab or spaces.
    EXPECT_EQ(table.looks[1].description, "Soft and warm.");
    ASSERT_EQ(table.looks[1].values.size(), 2);
    EXPECT_EQ(table.looks[1].values[0].key, "CFfd"_key);
    EXPECT_EQ(table.looks[1].values[0].text, "30");
    // The text is the whole rest of the line after the key, still unread as a colour at this
    // stage.
    EXPECT_EQ(table.looks[1].values[1].text, "rgb 1 2 3");
    // Lines count from 1 and include the comment line, so the last of the eight lines is 8.
    EXPECT_EQ(table.looks[1].values[1].line, 8);
}

TEST(LookTable, NamesTheLineOfTheFirstFault) {
    struct Case {
        char const* text;
        char const* fault;
    };
    // In order: a look before the filter line, a value before a look, a key given twice, a look
    // given twice, an empty category, a key of five letters, and defaults after a value. The last
    // table has no faulty line to name, so its message speaks of the missing look.
    Case const cases[] = {
        {"look Neutral\n", "line 1"},
        {"filter ColorFilm\nCFfd 3\n", "line 2"},
        {"filter ColorFilm\nlook A\nCFfd 3\nCFfd 4\n", "line 4"},
        {"filter ColorFilm\nlook A\nlook A\n", "line 3"},
        {"filter ColorFilm\nlook / A\n", "line 2"},
        {"filter ColorFilm\nlook A\nCFfdx 3\n", "line 3"},
        {"filter ColorFilm\nlook A\nCFfd 3\ndefaults\n", "line 4"},
        {"filter ColorFilm\n", "no look"},
    };
    for (Case const& c : cases) {
        LookTable table;
        QString error;
        EXPECT_FALSE(ReadLookTable(QString::fromUtf8(c.text), table, error)) << c.text;
        EXPECT_TRUE(error.contains(QLatin1String(c.fault))) << qPrintable(error);
    }
}

// Needs the fixture because texts are read by the type of their key, and the registry must know
// the keys.
class LookValues : public data_test::FactoryData {};

TEST_F(LookValues, ReadableFormsBecomeTheStoredTextsOfTheirKeys) {
    QString error;
    EXPECT_EQ(LookValueFromText("CFfc"_key, "rgb 255 230 160", error),
              FilmDefaults::ColorText(255, 230, 160));
    // The straight curve must give the very text the registry holds as the key's default, not just
    // an equivalent curve.
    EXPECT_EQ(LookValueFromText("CErg"_key, "curve 0 0, 1 1", error),
              ParameterTypeRegistry::single.map.value("CErg"_key).defaultValue);
    // The stored text leads with 3 for the three points, carries the contrast 0.25 in third place
    // and ends with the points as x y pairs.
    EXPECT_EQ(LookValueFromText("CEbl"_key, "curve 0 0.1, 0.5 0.6, 1 1; contrast 0.25", error),
              "BlueCurve: 3 0 0.25 0 0 0 0.1 0.5 0.6 1 1");
    // A value may itself be a key: the four letters after "code" become that key's integer.
    EXPECT_EQ(LookValueFromText("CGcs"_key, "code CGsu", error), int("CGsu"_key));
    EXPECT_EQ(LookValueFromText("CFbr"_key, "12.5", error), 12.5);
    EXPECT_EQ(LookValueFromText("CFs1"_key, "true", error), true);

    // The text is read back through MultipleLayers, so the test covers what the layers effect gets
    // from it and not just its spelling.
    MultipleLayers layers;
    layers.SetValueWithText(
        LookValueFromText("TFly"_key, "layers A.png multiply 0.5 norotate, B.png screen 1", error)
            .toString());
    ASSERT_EQ(layers.Count(), 2);
    EXPECT_EQ(layers.GetLayer(0)->GetFilename(), "A.png");
    EXPECT_EQ(layers.GetLayer(0)->GetBlendMode(), SingleLayer::kMultiply);
    EXPECT_EQ(layers.GetLayer(0)->GetResizeMode(), SingleLayer::kNoRotate);
    EXPECT_FLOAT_EQ(layers.GetLayer(0)->GetOpacity(), 0.5f);
    EXPECT_TRUE(layers.GetLayer(0)->IsVisible());
    EXPECT_EQ(layers.GetLayer(1)->GetBlendMode(), SingleLayer::kScreen);
    // An empty layer list is stored as a count of zero, not as an empty text.
    EXPECT_EQ(LookValueFromText("LLly"_key, "layers none", error), "0");
}

TEST_F(LookValues, TextsThatDoNotFitTheirKeyAreRefused) {
    // The colours lack a channel or pass 255; other forms do not suit their key. A curve needs two
    // points, values up to 1 and no option named gamma. A layer needs a known blend mode and an
    // opacity. A code has four letters, and "Zzzz" is no registered key.
    char const* const refused[][2] = {
        {"CFfc", "rgb 255 230"},
        {"CFfc", "rgb 256 0 0"},
        {"CFfd", "rgb 1 2 3"},
        {"CFfd", "many"},
        {"CFfc", "curve 0 0, 1 1"},
        {"CErg", "curve 0 0"},
        {"CErg", "curve 0 0, 1 1.5"},
        {"CErg", "curve 0 0, 1 1; gamma 2"},
        {"TFly", "layers A.png blur 1"},
        {"TFly", "layers A.png normal"},
        {"CGcs", "code CG"},
        {"Zzzz", "1"},
    };
    for (auto const& [code, text] : refused) {
        QString error;
        // A refusal is an invalid QVariant together with a message; both are checked, since a
        // caller shows the message to the user of the table.
        EXPECT_FALSE(LookValueFromText(KeyFromCode(code), text, error).isValid())
            << code << " " << text;
        EXPECT_FALSE(error.isEmpty());
    }
    // One layer more than a list holds.
    QStringList layers;
    // The inclusive bound makes 65 entries where 64 are allowed.
    for (int i = 0; i <= MultipleLayers::kMaximumLayers; ++i) layers << "A.png normal 1";
    QString error;
    EXPECT_FALSE(LookValueFromText("LLly"_key, "layers " + layers.join(", "), error).isValid());
    EXPECT_TRUE(error.contains("at most 64 layers")) << qPrintable(error);
}

TEST_F(LookValues, AStripLookHoldsItsWholeGroupAndNothingElse) {
    Look look;
    look.category = "Mood";
    look.name = "Soft";
    // The three parts are the key, its text and the table line it came from, which error messages
    // quote.
    look.values = {{"CFbo"_key, "40", 3}};
    FilterParametersMap map;
    QString error;
    ASSERT_TRUE(LookParameters(look, map, error)) << qPrintable(error);
    // The one value given is kept, the rest of Mood's group is filled with defaults, and the
    // look's name goes under the group's partial key. Keys outside the group must stay absent, or
    // applying a Mood look would disturb other settings.
    EXPECT_EQ(map.map.value("CFbo"_key), 40);
    EXPECT_EQ(map.map.value("CGst"_key), 0.0);  // the group's default
    EXPECT_EQ(map.map.value("PSln"_key), "Soft");
    EXPECT_FALSE(map.map.contains("EXva"_key));
    EXPECT_FALSE(map.map.contains("RndS"_key));

    look.values.append({"EXva"_key, "40", 4});
    EXPECT_FALSE(LookParameters(look, map, error));
    EXPECT_TRUE(error.contains("line 4")) << qPrintable(error);
}

// Every value a factory look holds is one its control offers, so holding
// stored values to the keys' ranges changes no factory look.
TEST_F(LookValues, EveryFactoryLookLiesWithinTheRangesOfItsKeys) {
    QDir const tables(data_test::SourceDataFolder() + "/looks");
    QStringList const files = tables.entryList({"*.looks"}, QDir::Files);
    // Pins the number of tables, so a lost one cannot go unnoticed.
    ASSERT_EQ(files.size(), 2);
    for (QString const& file : files) {
        LookTable table;
        QString error;
        ASSERT_TRUE(ReadLookTableFile(tables.filePath(file), table, error)) << qPrintable(error);
        // Must come before LookParameters, which needs the registry to hold this table's filter.
        ASSERT_TRUE(UseFilmVocabulary(table.filterName));
        for (Look const& look : table.looks) {
            FilterParametersMap map;
            ASSERT_TRUE(LookParameters(look, map, error)) << qPrintable(error);
            for (auto entry = map.map.cbegin(); entry != map.map.cend(); ++entry) {
                QVariant const held = ParameterTypeRegistry::single.HeldValue(entry.key(), *entry);
                // The types are compared separately because QVariant's equality converts between
                // numbers: 40 and 40.0 would count as equal.
                EXPECT_TRUE(held == *entry && held.typeId() == entry->typeId())
                    << qPrintable(look.name) << " " << qPrintable(CodeFromKey(entry.key())) << " "
                    << qPrintable(entry->toString());
            }
        }
    }
    // The registry outlives this test, and the loop left it with the last table's vocabulary.
    for (int kind : {0, 1, 2}) GeneralFilter::CreateFilter(kind);
}

// The data folder of the source tree is exactly what the generator writes
// from the tables: no file stale, missing or changed by hand. The pictures
// Qt's painter blends are the same painting (SamePainting), the others the
// same pixels, the other files the same bytes.
TEST_F(LookValues, TheSourceTreeDataFolderIsWhatTheGeneratorWrites) {
    QTemporaryDir made;
    QString error;
    // Writes into a temporary folder, which is removed when the test ends, so the kept data is not
    // touched.
    ASSERT_TRUE(WriteFactoryData(data_test::SourceDataFolder() + "/looks", made.path(), error))
        << qPrintable(error);
    for (QString const sub : {"ColorFilm", "BlackAndWhite", "Textures"}) {
        QDir const fresh(ProductDataFolder(made.path()) + "/" + sub);
        QDir const kept(ProductDataFolder(data_test::SourceDataFolder()) + "/" + sub);
        QStringList const names = fresh.entryList(QDir::Files);
        // QDir sorts names by default, so the two lists compare directly. A missing or extra file
        // stops the test here, and the loop below can rely on both folders holding the same names.
        ASSERT_EQ(kept.entryList(QDir::Files), names) << qPrintable(sub);
        for (QString const& name : names) {
            SCOPED_TRACE(qPrintable(name));
            if (sub == QLatin1String("Textures")) {
                QImage const painted(fresh.filePath(name)), held(kept.filePath(name));
                if (BlendedByQt(name)) {
                    EXPECT_TRUE(SamePainting(painted, held));
                } else {
                    // Decoded pixels are compared, not the bytes of the PNG files.
                    EXPECT_EQ(painted, held);
                }
                continue;
            }
            QFile a(fresh.filePath(name)), b(kept.filePath(name));
            ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            EXPECT_EQ(a.readAll(), b.readAll());
        }
    }
    // The generator narrowed the registry to one vocabulary; give back all three.
    for (int kind : {0, 1, 2}) GeneralFilter::CreateFilter(kind);
}

}  // namespace
