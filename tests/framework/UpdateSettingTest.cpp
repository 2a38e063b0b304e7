/*
 * Tests how UpdateSetting turns setting XML into a parameter map. Registered defaults are put in
 * first, then each param element is converted to the type registered for its key, and language
 * entries fill the locale maps. Failures are reported through the return value and through text
 * appended to an error string, and what was read before a failure stays in the map. Every test
 * goes through the fixture's Read, which reuses the same map and error string, so tests that loop
 * clear or preset the errors themselves.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QVariantMap>

#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "framework/support/LiveFilterKit.h"

namespace {

constexpr int kInt = "Tuin"_key;
constexpr int kDouble = "Tudb"_key;
constexpr int kBool = "Tubo"_key;
constexpr int kText = "Tust"_key;

// A filter with one key of each stored type.
class TypedKeysFilter : public framework_test::MinimalFilter {
public:
    // The defaults given here, such as 5 for kInt, are what a test sees for a key that its text
    // leaves out. The base class call adds kOwnKey with 7 and the framework's own keys.
    void RegisterParameterTypes() override {
        ParameterTypeRegistry& r = ParameterTypeRegistry::single;
        r.AddParameter(kInt, QMetaType::Int, 5, "Int");
        r.AddParameter(kDouble, QMetaType::Double, 1.5, "Double");
        r.AddParameter(kBool, QMetaType::Bool, true, "Bool");
        r.AddParameter(kText, QMetaType::QString, QStringLiteral("default"), "Text");
        MinimalFilter::RegisterParameterTypes();
    }
};

// The text is put in last, so a percent sign in it, as in "%2 wide", is not taken for a place
// marker.
QString Param(int key, QString const& text) {
    return QStringLiteral("<param keyid=\"%1\">%2</param>").arg(key).arg(text);
}

// The body is joined with + and not with arg(), so percent signs in it stay as they are.
QString Setting(QString const& body) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<setting zkxml_version=\"1\" "
               "set=\"Looks\" filter=\"Test\">") +
           body + QStringLiteral("</setting>");
}

class UpdateSetting : public testing::Test {
protected:
    // The registry is one shared object, and UpdateSetting takes defaults and types from it, so
    // the keys must be registered before the first Read.
    void SetUp() override { filter.RegisterParameterTypes(); }

    bool Read(QString const& text) { return filter.UpdateSetting(text, parameters, errors); }
    QVariant Value(int key) const { return parameters.map.value(key); }
    QVariantMap Texts(int key) const { return parameters.map.value(key).toMap(); }

    TypedKeysFilter filter;
    FilterParametersMap parameters;
    QString errors;
};

TEST_F(UpdateSetting, ReadsTheCurrentFormatOverTheDefaults) {
    // A key that is neither registered nor in the text. It must be gone afterwards, which shows
    // that the map is reset and not merged into.
    parameters.map.insert(42, QStringLiteral("stray"));
    ASSERT_TRUE(Read(Setting(
        QStringLiteral("<languages><lang locale=\"en_US\" name=\"Warm\" category=\"Looks\" "
                       "desc=\"A warm look\"/><lang locale=\"de_DE\" name=\"Warm DE\"/></languages>"
                       "<parameters>") +
        Param(kDouble, QStringLiteral("2.25")) + Param(kText, QStringLiteral("hello")) +
        QStringLiteral("</parameters>"))))
        << errors.toStdString();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(parameters.map.contains(42));
    // Not in the text, so this is the registered default. kOwnKey below is the same case.
    EXPECT_EQ(Value(kInt), QVariant(5));
    EXPECT_EQ(Value(kDouble), QVariant(2.25));
    EXPECT_EQ(Value(kText), QVariant(QStringLiteral("hello")));
    EXPECT_EQ(Value(framework_test::MinimalFilter::kOwnKey), QVariant(7));
    EXPECT_EQ(Texts("SEls"_key).value(QStringLiteral("en_US")), QStringLiteral("Warm"));
    EXPECT_EQ(Texts("SElc"_key).value(QStringLiteral("en_US")), QStringLiteral("Looks"));
    EXPECT_EQ(Texts("SEld"_key).value(QStringLiteral("en_US")), QStringLiteral("A warm look"));
    EXPECT_EQ(Texts("SEls"_key).value(QStringLiteral("de_DE")), QStringLiteral("Warm DE"));
    EXPECT_EQ(Texts("SEld"_key).value(QStringLiteral("de_DE")), QString());
    // The version-1 setting element's own names are not taken.
    EXPECT_EQ(Texts("SEls"_key).size(), 2);
}

TEST_F(UpdateSetting, TakesTheNamesOfAnOldFormatSettingUnderTheSystemLocale) {
    // This element has no version attribute and its param sits directly inside it. Its own name
    // and category are then used, and as the text gives no locale they are stored under the
    // system's.
    ASSERT_TRUE(Read(QStringLiteral("<setting name=\"Old\" category=\"Classic\">") +
                     Param(kInt, QStringLiteral("9")) + QStringLiteral("</setting>")));
    QString const locale = QLocale::system().name();
    EXPECT_EQ(Texts("SEls"_key).value(locale), QStringLiteral("Old"));
    EXPECT_EQ(Texts("SElc"_key).value(locale), QStringLiteral("Classic"));
    EXPECT_EQ(Value(kInt), QVariant(9));
}

// Setting files are stored as UTF-16 and reach the reader already decoded.
TEST_F(UpdateSetting, ReadsDecodedTextWhateverEncodingItDeclares) {
    ASSERT_TRUE(Read(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<setting>") +
                     Param(kText, QStringLiteral("\u00e9t\u00e9")) + QStringLiteral("</setting>")))
        << errors.toStdString();
    EXPECT_EQ(Value(kText), QVariant(QStringLiteral("\u00e9t\u00e9")));
}

TEST_F(UpdateSetting, IgnoresLanguagesWithoutLocaleOrName) {
    // The first entry lacks a locale and the second a name. The second is dropped whole, so its
    // category "C" does not appear either.
    ASSERT_TRUE(
        Read(Setting(QStringLiteral("<lang locale=\"\" name=\"A\"/>"
                                    "<lang locale=\"fr_FR\" name=\"\" category=\"C\"/>"))));
    EXPECT_TRUE(Texts("SEls"_key).isEmpty());
    EXPECT_TRUE(Texts("SElc"_key).isEmpty());
    EXPECT_TRUE(Texts("SEld"_key).isEmpty());
}

struct ValueCase {
    int key;
    char const* text;
    QVariant expected;
};

TEST_F(UpdateSetting, ConvertsTextToTheRegisteredType) {
    for (ValueCase const& c : {
             // Numbers for an int key may have a fraction, which is cut off towards zero: 12.9
             // gives 12 and -3.7 gives -3. Spaces around the number are accepted. For a bool,
             // "FALSE" in capitals and "0" are false, but "no" is true.
             ValueCase{kInt, "12.9", 12},
             ValueCase{kInt, "-3.7", -3},
             ValueCase{kInt, " 44 ", 44},
             ValueCase{kBool, "FALSE", false},
             ValueCase{kBool, "0", false},
             ValueCase{kBool, "no", true},
             ValueCase{kDouble, "-0.125", -0.125},
             ValueCase{kText, "with &amp; entity", QStringLiteral("with & entity")},
         }) {
        errors.clear();
        EXPECT_TRUE(Read(Setting(Param(c.key, QString::fromUtf8(c.text))))) << c.text;
        EXPECT_EQ(Value(c.key), c.expected) << c.text;
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    }
    // Compound values are not read from text.
    EXPECT_TRUE(Read(Setting(Param("SEls"_key, QStringLiteral("text")))));
    EXPECT_EQ(Value("SEls"_key), QVariant(QVariantMap()));
}

struct ErrorCase {
    char const* name;
    QString body;
    QString message;
};

TEST_F(UpdateSetting, StopsOnTheFirstFailureWithItsMessage) {
    QString const intKey = QString::number(kInt);
    // A keyid must be an unsigned number, so "-5", "12ab" and a missing one fail alike. A child
    // element ahead of the text counts as no characters. "1e300" is a number but does not fit an
    // int, and "nan" and "-inf" are refused although they name floating-point values. The "%2
    // wide" case makes sure that a marker inside the value does not disturb the key number in the
    // message.
    for (ErrorCase const& c : {
             ErrorCase{"negative keyid", QStringLiteral("<param keyid=\"-5\">1</param>"),
                       QStringLiteral("keyid \"-5\" was not a number\n")},
             ErrorCase{"letters in keyid", QStringLiteral("<param keyid=\"12ab\">1</param>"),
                       QStringLiteral("keyid \"12ab\" was not a number\n")},
             ErrorCase{"no keyid", QStringLiteral("<param>1</param>"),
                       QStringLiteral("keyid \"\" was not a number\n")},
             ErrorCase{"empty element", QStringLiteral("<param keyid=\"%1\"/>").arg(intKey),
                       QStringLiteral("There were no characters for keyid \"%1\" \n").arg(intKey)},
             ErrorCase{"element inside",
                       QStringLiteral("<param keyid=\"%1\"><b/>1</param>").arg(intKey),
                       QStringLiteral("There were no characters for keyid \"%1\" \n").arg(intKey)},
             ErrorCase{"not an int", Param(kInt, QStringLiteral("many")),
                       QStringLiteral("could not convert \"many\" to int for key %1\n").arg(kInt)},
             ErrorCase{"int out of range", Param(kInt, QStringLiteral("1e300")),
                       QStringLiteral("could not convert \"1e300\" to int for key %1\n").arg(kInt)},
             ErrorCase{"not a double", Param(kDouble, QStringLiteral("%2 wide")),
                       QStringLiteral("could not convert \"%2 wide\" to double for key %1\n")
                           .arg(kDouble)},
             ErrorCase{
                 "double not a number", Param(kDouble, QStringLiteral("nan")),
                 QStringLiteral("could not convert \"nan\" to double for key %1\n").arg(kDouble)},
             ErrorCase{
                 "double infinite", Param(kDouble, QStringLiteral("-inf")),
                 QStringLiteral("could not convert \"-inf\" to double for key %1\n").arg(kDouble)},
         }) {
        // Text already present shows that messages are appended and do not replace what the caller
        // had.
        errors = QStringLiteral("earlier\n");
        // The same key is written before and after the faulty element, so the value left behind
        // tells where reading stopped.
        EXPECT_FALSE(Read(Setting(Param(kText, QStringLiteral("before")) + c.body +
                                  Param(kText, QStringLiteral("after")))))
            << c.name;
        EXPECT_EQ(errors, QStringLiteral("earlier\n") + c.message) << c.name;
        // Nothing is rolled back and nothing after the failure is read.
        EXPECT_EQ(Value(kText), QVariant(QStringLiteral("before"))) << c.name;
    }
}

TEST_F(UpdateSetting, ReportsUnknownKeysAndReadsOn) {
    // 4294967295 is the largest unsigned 32-bit number and becomes -1 as an int, which is the key
    // the message names. Unlike a malformed keyid, an unknown key does not stop the read: the
    // following param still sets kInt to 8.
    EXPECT_TRUE(Read(Setting(QStringLiteral("<param keyid=\"4294967295\">3</param>") +
                             Param(kInt, QStringLiteral("8")))));
    EXPECT_EQ(errors, QStringLiteral("keyid -1 does not exist in the new settings\n"));
    EXPECT_EQ(Value(kInt), QVariant(8));
    EXPECT_FALSE(parameters.map.contains(-1));
}

TEST_F(UpdateSetting, MalformedXmlKeepsWhatWasReadBeforeIt) {
    // The first text loses its last six characters and ends in "</se". The other two have a param
    // as the root element, followed by an unfinished tag and by an end tag that matches nothing.
    // In all three kInt was already read as 4.
    for (QString const& text : {Setting(Param(kInt, QStringLiteral("4"))).chopped(6),
                                Param(kInt, QStringLiteral("4")) + QStringLiteral("<param keyid="),
                                Param(kInt, QStringLiteral("4")) + QStringLiteral("</oops>")}) {
        errors.clear();
        EXPECT_FALSE(Read(text)) << text.toStdString();
        EXPECT_EQ(errors, QStringLiteral("Error found while trying to read setting\n"));
        EXPECT_EQ(Value(kInt), QVariant(4));
    }
    errors.clear();
    EXPECT_FALSE(Read(QString()));
    EXPECT_EQ(errors, QStringLiteral("Error found while trying to read setting\n"));
    // Empty text fails too, but only after the defaults were put in: the loop left 4 here, and 5
    // is the registered default.
    EXPECT_EQ(Value(kInt), QVariant(5));
}

}  // namespace
