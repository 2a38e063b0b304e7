/*
 * Covers handing parameters to a live filter, where a map either is merged into the current
 * parameters or, when it is a four-key reference, names a stored file to read. Temporary folders
 * stand behind the factory and user locations, and RecordingSettingsXml replaces the real reader
 * so that the exact paths asked for can be checked. The fixture also counts newSettingLoaded,
 * which tells a completed load from a refused one. The last tests cover text that is decoded into
 * a locale map.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "framework/GeneralFilter.h"
#include "framework/LocaleMapText.h"
#include "framework/ParameterKey.h"
#include "framework/SettingsXml.h"
#include "framework/support/LiveFilterKit.h"

namespace {

using framework_test::LiveFilterScope;
using framework_test::MinimalFilter;
using framework_test::ScopedEnvironment;

// Reads a stand-in setting file "name|category|value" and records the paths.
class RecordingSettingsXml : public ISettingsXml {
public:
    // The content "Warm|Film|42" gives the name Warm, the category Film and 42 for kOwnKey. A file
    // that cannot be opened, or that has other than three parts, returns false and leaves the map
    // untouched.
    bool ReadSettingsFromFile(QString const& path, FilterParametersMap& map) override {
        // Noted before the file is opened, so a failed read still leaves its path in the list.
        paths << path;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return false;
        QStringList const parts = QString::fromUtf8(file.readAll()).split(QLatin1Char('|'));
        if (parts.size() != 3) return false;
        map.map.insert("SEna"_key, parts[0]);
        map.map.insert("SEca"_key, parts[1]);
        map.map.insert(MinimalFilter::kOwnKey, parts[2].toInt());
        return true;
    }
    bool ReadSettingsFromXMLString(QString const&, FilterParametersMap&) override { return false; }
    bool WriteSettingsToXMLString(QString&, FilterParametersMap const&) override { return false; }

    QStringList paths;
};

// A live object whose user and factory folders lie in temporary folders.
class SetParameters : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shared.isValid() && dataHome.isValid());
        // The factory folder is made here because the filter does not create it. The user folder
        // is left for the tests that need it.
        ASSERT_TRUE(QDir(shared.path()).mkpath(QStringLiteral("Tarnwick/Velmo/Minimal")));
        SetSettingsXml(&xml);
        scope.emplace(shared.path());
        QObject::connect(scope->live, &GeneralFilter::newSettingLoaded,
                         [this] { ++loadedSignals; });
    }
    void TearDown() override {
        // The live object goes first, while the reader it may call is still registered.
        scope.reset();
        SetSettingsXml(nullptr);
    }

    QString UserFolder() const {
        return dataHome.filePath(QStringLiteral("Tarnwick/Velmo/Minimal"));
    }
    QString FactoryFolder() const {
        return shared.filePath(QStringLiteral("Tarnwick/Velmo/Minimal"));
    }

    static void WriteSetting(QString const& path, QByteArray const& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
    }

    // A reference names a stored setting: exactly its name, category, user
    // flag and one more key.
    static FilterParametersMap Reference(QString const& category, QString const& name, bool user) {
        FilterParametersMap reference;
        // A reference is recognised by having exactly four entries, so anything already in a new
        // map has to go.
        reference.map.clear();
        reference.map.insert("SEca"_key, category);
        reference.map.insert("SEna"_key, name);
        reference.map.insert("SEus"_key, user);
        reference.map.insert("SEmo"_key, false);
        return reference;
    }

    QTemporaryDir shared;
    QTemporaryDir dataHome;
    // Declared after dataHome because its initialiser reads that folder's path, and before scope
    // so that the variable is in place when the live object is made and outlasts it.
    ScopedEnvironment dataHomeVariable{"XDG_DATA_HOME", dataHome.path().toLocal8Bit()};
    RecordingSettingsXml xml;
    std::optional<LiveFilterScope> scope;
    int loadedSignals = 0;
};

TEST_F(SetParameters, MergesHeldKeysKeepsTheOthersAndSignalsOnce) {
    FilterParametersMap loaded;
    loaded.map.insert(MinimalFilter::kOwnKey, 3);
    loaded.map.insert("Xtra"_key, QStringLiteral("kept as given"));
    EXPECT_EQ(scope->live->UseTheseParameters(loaded), 0);
    FilterParameters const& current = scope->live->currentParameters;
    EXPECT_EQ(current.GetParameter<int>(MinimalFilter::kOwnKey), 3);
    EXPECT_EQ(current.GetParameter<QString>("Xtra"_key), QStringLiteral("kept as given"));
    EXPECT_EQ(current.GetParameter<int>("Intn"_key), 100);
    EXPECT_EQ(loadedSignals, 1);
}

struct ReferenceCase {
    char const* label;
    char const* category;
    char const* name;
    bool user;
    char const* file;
};

// GoogleTest finds this function by argument-dependent lookup and prints the label instead of the
// bytes of the struct.
void PrintTo(ReferenceCase const& c, std::ostream* os) {
    *os << c.label;
}

class StoredSettingReference : public SetParameters,
                               public testing::WithParamInterface<ReferenceCase> {};

TEST_P(StoredSettingReference, ReadsTheNamedFileInsideItsSettingsFolder) {
    ReferenceCase const& c = GetParam();
    QString const folder = c.user ? UserFolder() : FactoryFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    QString const expected = folder + QLatin1Char('/') + QString::fromUtf8(c.file);
    WriteSetting(expected, "Warm|Film|42");

    EXPECT_EQ(scope->live->UseTheseParameters(Reference(c.category, c.name, c.user)), 0);
    // Comparing the whole list shows that one file was asked for and that no other path was tried
    // first.
    EXPECT_EQ(xml.paths, QStringList{expected});
    FilterParameters const& current = scope->live->currentParameters;
    // The default for this key is 7, so 42 can only have come from the file.
    EXPECT_EQ(current.GetParameter<int>(MinimalFilter::kOwnKey), 42);
    EXPECT_EQ(current.GetParameter<QString>("SEna"_key), QStringLiteral("Warm"));
    // The reader never sets this flag, so the value must follow the reference. Both user and
    // factory cases run through here.
    EXPECT_EQ(current.GetParameter<bool>("SEus"_key), c.user);
    EXPECT_EQ(loadedSignals, 1);
}

// The file name is category, two underscores, name and .f1s; an empty category drops the
// underscores too. Characters unfit for a file name become a number between hyphens, while dots
// stay. So "a/../.." and "..\x" turn into "a-5-..-5-..__..-1-x.f1s": slash becomes -5- and
// backslash -1-, no separator is left, and the result is one file inside the folder. In the last
// case the colon becomes -2-, the double quote -7- and the apostrophe -10-.
INSTANTIATE_TEST_SUITE_P(
    Files, StoredSettingReference,
    testing::Values(ReferenceCase{"UserWithCategory", "Film", "Warm", true, "Film__Warm.f1s"},
                    ReferenceCase{"UserWithoutCategory", "", "Warm", true, "Warm.f1s"},
                    ReferenceCase{"Factory", "Film", "Warm", false, "Film__Warm.f1s"},
                    ReferenceCase{"ClimbingOutStaysInside", "a/../..", "..\\x", true,
                                  "a-5-..-5-..__..-1-x.f1s"},
                    ReferenceCase{"ReplacedCharacters", "Mood: \"1\"", "<a>|*?'", true,
                                  "Mood-2- -7-1-7-__-3-a-4--6--8--9--10-.f1s"}),
    [](auto const& info) { return std::string(info.param.label); });

TEST_F(SetParameters, AMissingStoredSettingChangesNothing) {
    FilterParametersMap const before = scope->live->currentParameters;
    EXPECT_EQ(scope->live->UseTheseParameters(Reference("Film", "Gone", true)), -1);
    EXPECT_EQ(scope->live->UseTheseParameters(Reference("Film", "Gone", false)), -1);
    // Both references reached the reader, one path each, so the refusal comes from the failed read
    // and not from an earlier check.
    EXPECT_EQ(xml.paths.size(), 2);
    EXPECT_EQ(scope->live->currentParameters.map, before.map);
    EXPECT_EQ(loadedSignals, 0);
}

TEST_F(SetParameters, AFifthEntryMakesAReferenceOrdinaryParameters) {
    // The four reference keys plus kOwnKey make five entries, so the map is merged as it stands
    // and the reader is not called.
    FilterParametersMap set = Reference("Film", "Warm", true);
    set.map.insert(MinimalFilter::kOwnKey, 8);
    EXPECT_EQ(scope->live->UseTheseParameters(set), 0);
    EXPECT_TRUE(xml.paths.isEmpty());
    EXPECT_EQ(scope->live->currentParameters.GetParameter<QString>("SEca"_key),
              QStringLiteral("Film"));
    EXPECT_EQ(scope->live->currentParameters.GetParameter<int>(MinimalFilter::kOwnKey), 8);
}

TEST_F(SetParameters, WithoutAUserFolderAUserReferenceIsRefused) {
    // These locals hide the fixture's data home for this test and put it back when the body ends,
    // before TearDown. HOME has to go as well, since the data folder is otherwise derived from it.
    ScopedEnvironment noDataHome("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironment noHome("HOME", std::nullopt);
    EXPECT_EQ(scope->live->GetUserSettingsFolderPath(), QString());
    EXPECT_EQ(scope->live->UseTheseParameters(Reference("", "Warm", true)), -1);
    EXPECT_TRUE(xml.paths.isEmpty());
    // An empty base path would turn the product path into a relative one and create it in the
    // working folder.
    EXPECT_FALSE(QDir(QStringLiteral("Tarnwick")).exists());
}

TEST_F(SetParameters, TextForALocaleMapKeyIsDecoded) {
    struct Case {
        QStringList parts;
        QVariantMap expected;
    };
    QString const warm = QStringLiteral("Warm");
    QVariantMap const two{{QStringLiteral("en_US"), warm}, {QStringLiteral("de_DE"), warm}};
    QStringList const six{"en_US", "QString", "Warm", "de_DE", "QString", "Warm"};
    // The text is a run of triples: locale, type name, value. Seven parts give two entries,
    // because the lone "fr_FR" at the end is not a full triple. The type name decides the stored
    // type, so "int" with "12" gives the number 12. A repeated locale keeps its last value, and
    // empty text gives an empty map.
    Case const cases[] = {
        {six, two},
        {six + QStringList{"fr_FR"}, two},
        {six + QStringList{"fr_FR", "QString", "Chaud", "it_IT", "int", "12"},
         QVariantMap{{"en_US", warm}, {"de_DE", warm}, {"fr_FR", "Chaud"}, {"it_IT", 12}}},
        {{"en_US", "QString", "Old", "en_US", "QString", "New"}, {{"en_US", "New"}}},
        {{""}, {}},
    };
    for (Case const& c : cases) {
        FilterParametersMap set;
        set.map.clear();
        set.map.insert("SEls"_key, c.parts.join(QStringLiteral(" -=- ")));
        scope->live->SetParameters(set);
        QVariant const stored = scope->live->currentParameters.map.value("SEls"_key);
        // Checked apart from the content, because toMap() on a value that is not a map also
        // returns an empty map and would hide a failure in the last case.
        EXPECT_EQ(stored.typeId(), QMetaType::QVariantMap) << c.parts.join(',').toStdString();
        EXPECT_EQ(stored.toMap(), c.expected) << c.parts.join(',').toStdString();
    }
    // A text under a key registered as text stays text.
    FilterParametersMap set;
    set.map.insert("SEna"_key, six.join(QStringLiteral(" -=- ")));
    scope->live->SetParameters(set);
    EXPECT_EQ(scope->live->currentParameters.map.value("SEna"_key).typeId(), QMetaType::QString);
}

// The locale stays in the map with an invalid QVariant, so a caller has to check isValid() and not
// just contains().
TEST(LocaleMapText, UnknownTypeNamesGiveInvalidValues) {
    QVariantMap const map = LocaleMapFromText(QStringLiteral("en_US -=- NoSuchType -=- 1"));
    ASSERT_TRUE(map.contains(QStringLiteral("en_US")));
    EXPECT_FALSE(map.value(QStringLiteral("en_US")).isValid());
}

}  // namespace
