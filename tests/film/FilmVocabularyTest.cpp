/*
 * Checks which parameter keys each film filter kind adds to the shared ParameterTypeRegistry, and
 * with what type, default and description. Three tables hold the expected entries: one for all
 * kinds, one for kind 0 and one for kinds 1 and 2. The tests create filters through
 * GeneralFilter::CreateFilter and then compare the registry with the tables, by count, by key set
 * and entry by entry. The registry is one static object that gathers entries across calls, so each
 * test depends on when it was last cleared. Kinds 1 and 2 also need a live filter object, which
 * LiveFilterScope supplies.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>
#include <stdexcept>

#include "effects/FilmCodes.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "framework/support/LiveFilterKit.h"

namespace {

using framework_test::LiveFilterScope;

// One expected registry entry. The tables fill it with plain brace lists, so the order of the
// fields is the order of the values in every row.
struct Registration {
    int key;
    // Compared with the type the registry entry declares, separately from the type its default
    // value carries; the two could disagree.
    QMetaType::Type type;
    // The literal's own C++ type matters here: QVariant(0) holds an int and QVariant(0.0) a
    // double, and the test tells them apart.
    QVariant defaultValue;
    // Converted with fromLatin1 before the comparison, so a description with characters outside
    // Latin-1 would not match.
    char const* description;
};

// One reset layer, made current: count, current index, then the layer's
// marker, file name (empty), blend, resize, opacity, visibility and two numbers.
QString const kOneLayer = QStringLiteral("1*^*0*^*0*^**^*0*^*0*^*1*^*0*^*0*^*0");

// Expected after creating any of the three kinds. A new shared key needs a row here and a higher
// count in the first test, where 34 is written out both in the size assertion and in the sums.
std::vector<Registration> const kCommonFilmKeys = {
    {"BWpu"_key, QMetaType::Double, QVariant(0.0), "Push Processing"},
    {"CFbo"_key, QMetaType::Int, QVariant(0), "Blur Opacity"},
    {"CFbr"_key, QMetaType::Double, QVariant(5.0), "Blur Radius"},
    {"CFlb"_key, QMetaType::Int, QVariant(0), "Blur Lens"},
    {"CFsa"_key, QMetaType::Double, QVariant(0.0), "Sharpen Amount"},
    {"CFsr"_key, QMetaType::Double, QVariant(25.0), "Sharpen Radius"},
    {"CFst"_key, QMetaType::Double, QVariant(0.0), "Sharpen Threshold"},
    {"CFsl"_key, QMetaType::Bool, QVariant(true), "Sharpen Brightness Only"},
    {"IRho"_key, QMetaType::Int, QVariant(0), "Halation Opacity"},
    {"IRhg"_key, QMetaType::Double, QVariant(20.0), "Halation Spread"},
    {"CGst"_key, QMetaType::Double, QVariant(0.0), "Grain Strength"},
    {"CGsh"_key, QMetaType::Double, QVariant(25.0), "Shadow"},
    {"CGmi"_key, QMetaType::Double, QVariant(35.0), "Midtone"},
    {"CGhi"_key, QMetaType::Double, QVariant(10.0), "Highlight"},
    {"CGgo"_key, QMetaType::Int, QVariant(50), "Roughness"},
    {"CGau"_key, QMetaType::Bool, QVariant(true), "Automatic Grain Size"},
    {"CGff"_key, QMetaType::Int, QVariant(FilmCode::fiF1), "Film Format"},
    {"CGsr"_key, QMetaType::Double, QVariant(1.0), "Relative Grain Size"},
    {"CGsa"_key, QMetaType::Double, QVariant(1.5), "Absolute Grain Size"},
    {"CErg"_key, QMetaType::QString, QVariant(QStringLiteral("RGBCurve: 2 0 0 0 0 0 0 1 1")),
     "RGB"},
    {"CEre"_key, QMetaType::QString, QVariant(QStringLiteral("RedCurve: 2 0 0 0 0 0 0 1 1")),
     "Red"},
    {"CEgr"_key, QMetaType::QString, QVariant(QStringLiteral("GreenCurve: 2 0 0 0 0 0 0 1 1")),
     "Green"},
    {"CEbl"_key, QMetaType::QString, QVariant(QStringLiteral("BlueCurve: 2 0 0 0 0 0 0 1 1")),
     "Blue"},
    {"EXva"_key, QMetaType::Int, QVariant(0), "Vignette Amount"},
    {"EXvs"_key, QMetaType::Int, QVariant(-5), "Vignette Size"},
    {"EXrn"_key, QMetaType::Int, QVariant(35), "Vignette Squareness"},
    {"EXvf"_key, QMetaType::Int, QVariant(20), "Vignette Feather"},
    {"EXda"_key, QMetaType::Int, QVariant(0), "Vignette Distortion Amount"},
    {"EXds"_key, QMetaType::Int, QVariant(8), "Vignette Distortion Size"},
    {"DSst"_key, QMetaType::Int, QVariant(0), "Dust Amount"},
    {"DSsi"_key, QMetaType::Int, QVariant(33), "Dust Size"},
    {"DSss"_key, QMetaType::Int, QVariant(0), "Scratch Amount"},
    {"DSsl"_key, QMetaType::Int, QVariant(59), "Scratch Length"},
    {"RndS"_key, QMetaType::Int, QVariant(0), "Random Seed"},
};

// Expected from kind 0 on top of the common keys. Text defaults are compared exactly, so the
// trailing space in the two ink colors is part of the expected value.
std::vector<Registration> const kBlackAndWhiteKeys = {
    {"IRco"_key, QMetaType::Int, QVariant(0), "Color Contrast"},
    {"BWcm"_key, QMetaType::QString, QVariant(QStringLiteral("33.33 33.33 33.33 1")),
     "Channel Mixer"},
    {"BW1c"_key, QMetaType::QString, QVariant(QStringLiteral("RGB: 60 30 0 ")), "Ink 1 Color"},
    {"BW1s"_key, QMetaType::Int, QVariant(0), "Ink 1 Strength"},
    {"BW1p"_key, QMetaType::Int, QVariant(50), "Ink 1 Position"},
    {"BW2c"_key, QMetaType::QString, QVariant(QStringLiteral("RGB: 0 0 60 ")), "Ink 2 Color"},
    {"BW2s"_key, QMetaType::Int, QVariant(0), "Ink 2 Strength"},
    {"BW2p"_key, QMetaType::Int, QVariant(50), "Ink 2 Position"},
};

// Expected from kind 1 and, with the same keys, from kind 2. Two rows copy kOneLayer, which has to
// stay defined above this table: objects in one source file are initialized from top to bottom,
// and a later string would not be built yet when copied.
std::vector<Registration> const kColorFilmKeys = {
    {"CFwc"_key, QMetaType::QString, QVariant(QStringLiteral("RGB: 255 228 191 ")),
     "Warming Color"},
    {"CFco"_key, QMetaType::QString, QVariant(QStringLiteral("RGB: 191 243 255 ")),
     "Cooling Color"},
    {"CFfc"_key, QMetaType::QString, QVariant(QStringLiteral("RGB: 255 230 160 ")), "Filter Color"},
    {"CFfd"_key, QMetaType::Int, QVariant(0), "Filter Density"},
    {"CFwa"_key, QMetaType::Int, QVariant(0), "Cooling/Warming"},
    {"CFpb"_key, QMetaType::Bool, QVariant(true), "Preserve Brightness"},
    {"CFsb"_key, QMetaType::Int, QVariant(0), "Master Saturation"},
    {"CSbr"_key, QMetaType::Int, QVariant(0), "Red Saturation"},
    {"CSbg"_key, QMetaType::Int, QVariant(0), "Green Saturation"},
    {"CSbb"_key, QMetaType::Int, QVariant(0), "Blue Saturation"},
    {"CGgc"_key, QMetaType::Int, QVariant(20), "Color Variation"},
    {"CGcs"_key, QMetaType::Int, QVariant(FilmCode::CGda), "Color System"},
    {"CFs1"_key, QMetaType::Bool, QVariant(false), "Enable Strip 1"},
    {"CFs2"_key, QMetaType::Bool, QVariant(false), "Enable Strip 2"},
    {"CFs3"_key, QMetaType::Bool, QVariant(false), "Enable Strip 3"},
    {"CFd1"_key, QMetaType::QString, QVariant(QStringLiteral("RGB: 255 0 0 ")), "Dye Color 1"},
    {"CFd2"_key, QMetaType::QString, QVariant(QStringLiteral("RGB: 0 255 0 ")), "Dye Color 2"},
    {"CFd3"_key, QMetaType::QString, QVariant(QStringLiteral("RGB: 0 0 255 ")), "Dye Color 3"},
    {"CFr1"_key, QMetaType::Int, QVariant(100), "Red Filter 1"},
    {"CFr2"_key, QMetaType::Int, QVariant(0), "Red Filter 2"},
    {"CFr3"_key, QMetaType::Int, QVariant(0), "Red Filter 3"},
    {"CFy1"_key, QMetaType::Int, QVariant(100), "Yellow Filter 1"},
    {"CFy2"_key, QMetaType::Int, QVariant(100), "Yellow Filter 2"},
    {"CFy3"_key, QMetaType::Int, QVariant(0), "Yellow Filter 3"},
    {"CFg1"_key, QMetaType::Int, QVariant(0), "Green Filter 1"},
    {"CFg2"_key, QMetaType::Int, QVariant(100), "Green Filter 2"},
    {"CFg3"_key, QMetaType::Int, QVariant(0), "Green Filter 3"},
    {"CFc1"_key, QMetaType::Int, QVariant(0), "Cyan Filter 1"},
    {"CFc2"_key, QMetaType::Int, QVariant(100), "Cyan Filter 2"},
    {"CFc3"_key, QMetaType::Int, QVariant(100), "Cyan Filter 3"},
    {"CFb1"_key, QMetaType::Int, QVariant(0), "Blue Filter 1"},
    {"CFb2"_key, QMetaType::Int, QVariant(0), "Blue Filter 2"},
    {"CFb3"_key, QMetaType::Int, QVariant(100), "Blue Filter 3"},
    {"CFm1"_key, QMetaType::Int, QVariant(100), "Magenta Filter 1"},
    {"CFm2"_key, QMetaType::Int, QVariant(0), "Magenta Filter 2"},
    {"CFm3"_key, QMetaType::Int, QVariant(100), "Magenta Filter 3"},
    {"LLly"_key, QMetaType::QString, QVariant(QStringLiteral("0")), "Light Leaks Layers"},
    {"TFly"_key, QMetaType::QString, QVariant(kOneLayer), "Texture And Frame Layers"},
    {"MEly"_key, QMetaType::QString, QVariant(kOneLayer), "Multiple Exposure Layers"},
    {"PSfi"_key, QMetaType::QString, QVariant(QStringLiteral("Neutral")),
     "Film Partial Setting Name"},
    {"PSln"_key, QMetaType::QString, QVariant(QStringLiteral("Neutral")),
     "Lens Partial Setting Name"},
    {"PSfr"_key, QMetaType::QString, QVariant(QStringLiteral("Neutral")),
     "Frame Partial Setting Name"},
    {"CBfi"_key, QMetaType::Bool, QVariant(true), "Film Control Enabled"},
    {"CBln"_key, QMetaType::Bool, QVariant(true), "Lens Control Enabled"},
    {"CBfr"_key, QMetaType::Bool, QVariant(true), "Frame Control Enabled"},
    {"IMrs"_key, QMetaType::Double, QVariant(1.0), "Image Resize"},
};

// Keys found in the registry after creating a filter that none of the three tables list. Every
// expected size adds them, so a key added to or removed from the framework changes this number and
// not the tables.
constexpr int kFrameworkKeyCount = 9;

// A key listed twice in a table collapses into one here. The size checks expose such a slip: 34
// rows with 33 different keys would leave the registry one short of the expected total.
QSet<int> KeysOf(std::vector<Registration> const& table) {
    QSet<int> keys;
    for (Registration const& r : table) keys.insert(r.key);
    return keys;
}

// Returns a snapshot, so a set taken before the registry is cleared keeps its keys. The list is
// held in a variable because both iterators must come from the same list; two calls to keys()
// would give two separate ones.
QSet<int> RegisteredKeys() {
    QList<int> const keys = ParameterTypeRegistry::single.map.keys();
    return QSet<int>(keys.cbegin(), keys.cend());
}

// Each test starts from an empty registry, as a fresh process would.
class FilmVocabulary : public testing::Test {
protected:
    void SetUp() override {
        // Makes the film kinds known to CreateFilter. It runs again for each test of the fixture,
        // so it has to bear repeated calls in one process.
        RegisterFilmFilters();
        // Comes last, so that everything counted afterwards was put there by the test's own
        // CreateFilter calls or LiveFilterScope.
        ParameterTypeRegistry::single.map.clear();
    }
};

TEST_F(FilmVocabulary, EachKindRegistersItsOwnKeysTheCommonOnesAndTheFrameworkKeys) {
    // These three checks tie the tables to the literal counts used in the sums below, so a row
    // added without updating the sums fails here first.
    ASSERT_EQ(kCommonFilmKeys.size(), 34u);
    ASSERT_EQ(kBlackAndWhiteKeys.size(), 8u);
    ASSERT_EQ(kColorFilmKeys.size(), 46u);
    ASSERT_NE(GeneralFilter::CreateFilter(0), nullptr);
    // 8 + 34 + 9 = 51. The registry holds a key once, so the sum also fails if a key appears in
    // two of the groups.
    EXPECT_EQ(ParameterTypeRegistry::single.map.size(), 8 + 34 + kFrameworkKeyCount);
    // The + forms the union of both sets and contains() asks whether all of it is registered.
    // Together with the size, this leaves exactly nine keys outside the tables.
    EXPECT_TRUE(RegisteredKeys().contains(KeysOf(kBlackAndWhiteKeys) + KeysOf(kCommonFilmKeys)));

    ParameterTypeRegistry::single.map.clear();
    // Creates kind 1 and stays in scope to the end of the test, because kind 2 below throws when
    // there is no live filter object. With the registry just cleared, the size is 46 + 34 + 9 =
    // 89.
    LiveFilterScope colorFilm(QString(), 1);
    EXPECT_EQ(ParameterTypeRegistry::single.map.size(), 46 + 34 + kFrameworkKeyCount);
    QSet<int> const colorFilmKeys = RegisteredKeys();
    ParameterTypeRegistry::single.map.clear();
    ASSERT_NE(GeneralFilter::CreateFilter(2), nullptr);
    EXPECT_EQ(RegisteredKeys(), colorFilmKeys) << "Velmo shares Color Film's vocabulary";

    // The registry is deliberately not cleared here: kind 0 adds its 8 keys to the 89 present,
    // giving 97, which shows that creating a kind leaves another kind's entries in place.
    ASSERT_NE(GeneralFilter::CreateFilter(0), nullptr);
    EXPECT_EQ(ParameterTypeRegistry::single.map.size(), 8 + 46 + 34 + kFrameworkKeyCount);
    FilterParameters set;
    GeneralFilter::CreateFilter(0)->InitializeParameters(set);
    // The key belongs to kColorFilmKeys, yet a set initialized by a kind 0 filter gives its
    // default of 100, because the registry still holds it.
    EXPECT_EQ(set.GetParameter<int>("CFr1"_key), 100) << "Color Film keys stay registered";
}

TEST_F(FilmVocabulary, EveryKeyHasItsTypeDefaultAndDescription) {
    LiveFilterScope live(QString(), 1);
    // Called only for the keys it registers. Kind 1 came with the scope above, so the registry now
    // covers all three tables at once.
    GeneralFilter::CreateFilter(0);
    for (auto const* table : {&kCommonFilmKeys, &kBlackAndWhiteKeys, &kColorFilmKeys}) {
        for (Registration const& expected : *table) {
            auto const entry = ParameterTypeRegistry::single.map.constFind(expected.key);
            // Shown in hexadecimal if the key is missing, where each pair of digits is one
            // character of the key.
            QByteArray const key = QByteArray::number(expected.key, 16);
            // An assertion and not an expectation, since the lines below dereference the iterator
            // and must not do so at the end of the map.
            ASSERT_NE(entry, ParameterTypeRegistry::single.map.cend()) << key.constData();
            EXPECT_EQ(entry->type, expected.type) << expected.description;
            // Needed beside the value comparison: Qt compares numeric variants by value across
            // types, so an int 0 would equal a double 0.0.
            EXPECT_EQ(entry->defaultValue.typeId(), expected.defaultValue.typeId())
                << expected.description;
            EXPECT_EQ(entry->defaultValue, expected.defaultValue)
                << expected.description << ": " << entry->defaultValue.toString().toStdString();
            EXPECT_EQ(entry->description, QString::fromLatin1(expected.description));
        }
    }
    // The table compares the film format default with this same constant and would follow any
    // change to it. Pinning the number catches that: 1718175281 is 0x66694631, the bytes of the
    // characters f, i, F and 1.
    EXPECT_EQ(FilmCode::fiF1, 1718175281);
    // These two keys are in none of the tables, so their values are checked in the live filter's
    // own set instead.
    FilterParameters const& current = live.live->currentParameters;
    EXPECT_TRUE(current.GetParameter<bool>("NLnl"_key));
    EXPECT_EQ(current.GetParameter<int>("Intn"_key), 100);
}

TEST_F(FilmVocabulary, ColorFilmBeforeTheLiveObjectIsAClearError) {
    // A precondition: a live object left over from an earlier test would let both kinds be created
    // and make the loop below meaningless.
    ASSERT_EQ(pGenFilter, nullptr);
    for (int const kind : {1, 2}) {
        try {
            GeneralFilter::CreateFilter(kind);
            // Records the failure without leaving the loop, so kind 2 is still tried when kind 1
            // wrongly succeeds.
            ADD_FAILURE() << "kind " << kind << " was created without a live filter object";
        } catch (std::logic_error const& error) {
            // Only a std::logic_error is caught, and its message must name what is lacking;
            // another exception type would escape and fail the test.
            EXPECT_NE(std::string(error.what()).find("live filter object"), std::string::npos);
        }
    }
    EXPECT_NE(GeneralFilter::CreateFilter(0), nullptr) << "Black and White needs no live object";
}

}  // namespace
