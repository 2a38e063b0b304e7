/*
 * Feeds setting documents to XMLSettingReader as text, bytes and files, and checks the return
 * value together with what is left in the caller's map and in the validation outputs. Document and
 * Param assemble the XML, so a case states just the part that differs from a valid setting. Maps
 * are often seeded with one known value before the call, because a refusal may leave the map
 * alone, empty it or add to it. The SettingsTest base registers the example keys and pins the
 * locale to en_US, on which the chosen name depends; tests that need another locale override it
 * themselves.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QVariantMap>

#include "platform/SystemLocale.h"
#include "settings/SettingFileInput.h"
#include "settings/SettingsTestKit.h"
#include "settings/XMLSettingReader.h"
#include "support/NamedPipe.h"

namespace settings_test {
namespace {

using velmo::test::NamedPipe;

// Builds a whole setting document; the defaults give one valid en_US entry and version 1. The
// three texts go in through a single arg call, which fills all places in one pass, so a percent
// sign inside a name or value is not taken for another place to fill. Nothing is escaped: callers
// pass finished XML.
QString Document(QString const& parameters,
                 QString const& languages = QStringLiteral(
                     "<lang locale=\"en_US\" name=\"Warm\" category=\"Film\" desc=\"d\"/>"),
                 QString const& version = QStringLiteral("1")) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?><setting set=\"Velmo\" filter=\"Minimal\" "
               "zkxml_version=\"%1\"><languages>%2</languages><parameters>%3</parameters>"
               "</setting>")
        .arg(version, languages, parameters);
}

// The text goes in as raw XML, which lets cases use entities and CDATA sections. The key is filled
// in first and is a plain number, so it cannot bring in a second place marker.
QString Param(int key, QString const& text) {
    return QStringLiteral("<param keyid=\"%1\">%2</param>").arg(key).arg(text);
}

using SettingXmlRead = SettingsTest;

// What a stored text becomes under each registered type; an invalid
// expectation means the key stays unset.
TEST_F(SettingXmlRead, TextsConvertByTheRegisteredType) {
    // Int keys accept floating-point notation and cut towards zero: 35.9 gives 35, -2.5 gives -2
    // and 1e3 gives 1000. A number that does not fit or is not finite leaves the key unset. Bool
    // differs: a text other than the exact word true, such as TRUE or 1, stores false instead of
    // leaving the key unset.
    struct Case {
        int key;
        char const* text;
        QVariant expected;
    } const cases[] = {
        {kDensity, "35", 35},
        {kDensity, "35.9", 35},
        {kDensity, "-2.5", -2},
        {kDensity, "1e3", 1000},
        {kDensity, "2147483647", 2147483647},
        {kDensity, "abc", QVariant()},
        {kDensity, "1e300", QVariant()},  // beyond int
        {kDensity, "nan", QVariant()},
        {kResize, "0.5", 0.5},
        {kResize, "-1.25e-3", -1.25e-3},
        {kResize, "0.1x", QVariant()},
        {kResize, "inf", QVariant()},
        {kBrightness, "true", true},
        {kBrightness, "TRUE", false},
        {kBrightness, "1", false},
        {kFilmName, "Soft &amp; Amber", QStringLiteral("Soft & Amber")},
        {kFilmName, "<![CDATA[<raw>]]>", QStringLiteral("<raw>")},
        {kFilmName, "", QVariant()},  // an element without content stores nothing
        {"Xunk"_key, "7", QVariant()},
    };
    for (Case const& c : cases) {
        FilterParametersMap read;
        // The read succeeds even when its one value cannot be converted: a bad value costs its
        // key, not the document.
        EXPECT_TRUE(XMLSettingReader().ReadSettingsFromXMLString(
            Document(Param(c.key, QString::fromUtf8(c.text))), read))
            << c.text;
        EXPECT_EQ(read.map.value(c.key), c.expected) << c.text;
        // QVariant compares numbers across types, so an int 35 would equal a double 35.0; this
        // check is what catches a value stored with the wrong type.
        if (c.expected.isValid()) {
            EXPECT_EQ(read.map.value(c.key).typeId(), c.expected.typeId());
        }
    }
}

TEST_F(SettingXmlRead, AMapKeyAsParameterIsIgnoredAndUnknownKeysDoNotStopTheRead) {
    FilterParametersMap read;
    // Density stands last, so finding 4 shows that the two keys before it did not end the read.
    // The name map must come from the lang element alone: had the parameter been stored over it,
    // the key would hold a string and toMap would give an empty map.
    ASSERT_TRUE(XMLSettingReader().ReadSettingsFromXMLString(
        Document(Param("SEls"_key, "text") + Param("Xunk"_key, "1") + Param(kDensity, "4")), read));
    EXPECT_EQ(read.map.value("SEls"_key).toMap(), (QVariantMap{{"en_US", "Warm"}}));
    EXPECT_EQ(read.map.value(kDensity), QVariant(4));
}

// How each refused document leaves the set: untouched, kept or emptied.
TEST_F(SettingXmlRead, RefusedDocumentsLeaveTheSetAsDocumented) {
    // The outcome depends on how far the reader gets. A wrong version is refused before the map is
    // changed; a bad key id or malformed XML empties the map, even of values read earlier in the
    // same document; a document without a named language returns false although its parameters
    // have been stored.
    enum Left { kKept, kEmptied, kParametersKept };
    // Key ids must be plain decimal digits within 32 bits. QString's own number conversion would
    // accept a leading plus sign or space, so the check has to be stricter: +1128687204 is refused
    // although the digits are the density key. 4294967296 is 2 to the 32nd, the first number that
    // needs a 33rd bit. The truncated document keeps 150 characters, which end inside the closing
    // languages tag, before any parameter.
    struct Case {
        char const* label;
        QString document;
        Left left;
    } const cases[] = {
        {"version 2", Document(Param(kDensity, "4"), {}, "2"), kKept},
        {"no version", Document(Param(kDensity, "4"), {}, ""), kKept},
        {"keyid abc", Document(Param(kDensity, "4") + "<param keyid=\"abc\">1</param>"), kEmptied},
        {"empty keyid", Document("<param keyid=\"\">1</param>"), kEmptied},
        {"no keyid", Document("<param>1</param>"), kEmptied},
        {"signed keyid", Document("<param keyid=\"+1128687204\">1</param>"), kEmptied},
        {"negative keyid", Document("<param keyid=\"-5\">1</param>"), kEmptied},
        {"keyid over 32 bits", Document("<param keyid=\"4294967296\">1</param>"), kEmptied},
        {"keyid with a space", Document("<param keyid=\" 5\">1</param>"), kEmptied},
        {"truncated", Document(Param(kDensity, "4")).left(150), kEmptied},
        {"not well-formed", Document(Param(kDensity, "4")).replace("</parameters>", ""), kEmptied},
        {"empty", QString(), kEmptied},
        {"no lang with a name",
         Document(Param(kDensity, "4"), "<lang locale=\"en_US\" name=\"\" category=\"c\"/>"),
         kParametersKept},
    };
    for (Case const& c : cases) {
        FilterParametersMap read;
        // Stands for what the caller already had. No document in the table sets this key, so its
        // fate tells a kept map from an emptied one.
        read.map.insert(kResize, 9.0);
        EXPECT_FALSE(XMLSettingReader().ReadSettingsFromXMLString(c.document, read)) << c.label;
        switch (c.left) {
            case kKept:
                EXPECT_EQ(read.map.value(kResize), QVariant(9.0)) << c.label;
                EXPECT_FALSE(read.map.contains(kDensity)) << c.label;
                break;
            case kEmptied:
                EXPECT_TRUE(read.map.isEmpty()) << c.label;
                break;
            case kParametersKept:
                EXPECT_EQ(read.map.value(kDensity), QVariant(4)) << c.label;
                EXPECT_EQ(read.map.value(kResize), QVariant(9.0)) << c.label;
                EXPECT_TRUE(read.map.value("SEls"_key).toMap().isEmpty()) << c.label;
                EXPECT_TRUE(read.map.value("SElc"_key).toMap().isEmpty()) << c.label;
                // The chosen name is stored as an empty string and not left out. The comparison
                // tells the two apart, since a missing key would give an invalid QVariant.
                EXPECT_EQ(read.map.value("SEna"_key), QVariant(QString())) << c.label;
                break;
        }
    }
    // The version need not be the exact text 1, as 1.0 passes too. A lang entry with a name but no
    // category or description is enough for success.
    FilterParametersMap read;
    EXPECT_TRUE(XMLSettingReader().ReadSettingsFromXMLString(
        Document(Param(kDensity, "4"), "<lang locale=\"en_US\" name=\"W\"/>", "1.0"), read));
}

// Hostile bytes are refused without reading them into anything.
TEST_F(SettingXmlRead, BrokenAndHostileFilesAreRefused) {
    QString const path = dataHome.filePath(QStringLiteral("bad.f1s"));
    // Each entity repeats the one before it sixteen times, starting from 16 letters, so e would
    // expand to 16 to the 5th, or 1048576 characters, from a few hundred bytes of file.
    QByteArray const laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY a \"aaaaaaaaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
        "<setting zkxml_version=\"1\"><lang locale=\"en_US\" name=\"&e;\"/></setting>";
    // The byte strings contain zero bytes, so their lengths are given; QByteArray would otherwise
    // stop at the first zero. Nine bytes are a two-byte mark and seven more, which leaves the last
    // UTF-16 unit half complete. In the ten-byte case the bytes 00 D8 are the high surrogate D800
    // with no low surrogate after it.
    struct Case {
        char const* label;
        QByteArray bytes;
        bool emptied;
    } const cases[] = {
        {"odd UTF-16 length", QByteArray("\xFF\xFE<\0a\0/\0>", 9), true},
        {"unpaired surrogate", QByteArray("\xFF\xFE<\0\x00\xD8/\0>\0", 10), true},
        {"nested entities", laughs, true},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11), true},
        {"over the size limit", QByteArray(kMaxSettingFileBytes + 1, ' '), false},
    };
    for (Case const& c : cases) {
        WriteBytes(path, c.bytes);
        FilterParametersMap read;
        read.map.insert(kResize, 9.0);
        EXPECT_FALSE(XMLSettingReader().ReadSettingsFromFile(path, read)) << c.label;
        // The oversized file is the one case that leaves the map as it was: its size is judged
        // before the map is cleared, while the others are found bad later.
        EXPECT_EQ(read.map.isEmpty(), c.emptied) << c.label;
        QString name = "n", category = "c", description = "d";
        EXPECT_FALSE(
            XMLSettingReader().ValidateSettingInFile(path, "Minimal", name, category, description))
            << c.label;
    }
    FilterParametersMap untouched;
    untouched.map.insert(kResize, 9.0);
    EXPECT_FALSE(XMLSettingReader().ReadSettingsFromFile(path + "missing", untouched));
    EXPECT_EQ(untouched.map.size(), 4);
}

// A setting file may be dropped or put into a settings folder by anyone: a
// named pipe there would hold the program for ever and a device never end.
TEST_F(SettingXmlRead, AnythingButARegularFileIsRefusedWithoutWaiting) {
    // Opening a named pipe for reading normally waits for a writer, and nothing in this test opens
    // it for writing.
    NamedPipe const pipe(QStringLiteral("pipe.f1s"));
    ASSERT_TRUE(pipe.IsValid());
    QString const pipeLink = pipe.FilePath(QStringLiteral("link.f1s"));
    ASSERT_TRUE(QFile::link(pipe.Path(), pipeLink));
    QString const zero = pipe.FilePath(QStringLiteral("zero.f1s"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // The links matter as much as the pipe itself: the kind of file has to be judged by the link's
    // target, because the link's own name looks like that of any setting file. The last path is a
    // folder.
    for (QString const& path : {pipe.Path(), pipeLink, zero, dataHome.path()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(pipe.ReturnsUnaided([&] {
            FilterParametersMap read;
            read.map.insert(kResize, 9.0);
            // The whole map is compared with this copy, since the refusal has to come before the
            // map is cleared.
            FilterParametersMap const before = read;
            EXPECT_FALSE(XMLSettingReader().ReadSettingsFromFile(path, read));
            EXPECT_EQ(read.map, before.map);
            QString name = "n", category = "c", description = "d";
            EXPECT_FALSE(XMLSettingReader().ValidateSettingInFile(path, "Minimal", name, category,
                                                                  description));
            EXPECT_EQ(name, "n");
        }));
    }
}

// A file that names thousands of languages is read and listed whole; how
// fast is measured by the setting reading benchmark.
TEST_F(SettingXmlRead, AFileOfManyLanguagesIsReadWhole) {
    // The locales l0 to l29999 all differ, which the size check on the name map relies on: a
    // repeated locale would replace the earlier entry. An entry takes at most 32 bytes, so the
    // file stays below a million.
    int const count = 30000;
    QString languages;
    for (int i = 0; i < count; ++i) {
        languages += QStringLiteral("<lang locale=\"l%1\" name=\"n\"/>").arg(i);
    }
    QByteArray const bytes = Document(Param(kDensity, "4"), languages).toUtf8();
    // Guards the test itself: a file over the limit would be refused for its size and say nothing
    // about the number of languages.
    ASSERT_LT(bytes.size(), kMaxSettingFileBytes);
    QString const path = dataHome.filePath(QStringLiteral("languages.f1s"));
    WriteBytes(path, bytes);
    FilterParametersMap read;
    EXPECT_TRUE(XMLSettingReader().ReadSettingsFromFile(path, read));
    EXPECT_EQ(read.map.value("SEls"_key).toMap().size(), count);
    EXPECT_EQ(read.map.value(kDensity), QVariant(4));
    QString name, category, description;
    // No entry matches the pinned en_US locale, so validation has to succeed through the fall-back
    // to the first locale.
    EXPECT_TRUE(
        XMLSettingReader().ValidateSettingInFile(path, "Minimal", name, category, description));
}

TEST_F(SettingXmlRead, TheNameFollowsTheSystemLocaleThenEnglishThenTheFirstLocale) {
    // In the second case de_DE wins although it_IT stands before it in the document: first means
    // first in sorted order. In the third the name is found under de_DE, and its missing category
    // stays empty instead of being borrowed from en_US. In the last a repeated locale keeps the
    // later entry, Neu.
    struct Case {
        QLocale system;
        char const* languages;
        char const* name;
        char const* category;
    } const cases[] = {
        {QLocale(QLocale::French, QLocale::France),
         "<lang locale=\"de_DE\" name=\"Warm\" category=\"Filme\"/>"
         "<lang locale=\"en_US\" name=\"Warm EN\" category=\"Films\"/>",
         "Warm EN", "Films"},
        {QLocale(QLocale::French, QLocale::France),
         "<lang locale=\"it_IT\" name=\"Caldo\"/><lang locale=\"de_DE\" name=\"Warm\" "
         "category=\"Filme\"/>",
         "Warm", "Filme"},
        {QLocale(QLocale::German, QLocale::Germany),
         "<lang locale=\"de_DE\" name=\"Warm\"/><lang locale=\"en_US\" name=\"Warm EN\" "
         "category=\"Films\"/>",
         "Warm", ""},
        {QLocale(QLocale::German, QLocale::Germany),
         "<lang locale=\"de_DE\" name=\"Alt\"/><lang locale=\"de_DE\" name=\"Neu\"/>", "Neu", ""},
    };
    for (Case const& c : cases) {
        // Has to come before the read, which picks the name and category as it runs. The fixture's
        // destructor removes the override.
        platform::OverrideSystemLocale(c.system);
        FilterParametersMap read;
        EXPECT_TRUE(XMLSettingReader().ReadSettingsFromXMLString(
            Document({}, QString::fromUtf8(c.languages)), read));
        EXPECT_EQ(read.map.value("SEna"_key).toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(read.map.value("SEca"_key).toString(), QString::fromUtf8(c.category));
    }
}

TEST_F(SettingXmlRead, ValidationChecksProductFilterAndVersion) {
    // The default document names en_US alone, so under a German system the name and category
    // expected below can come only from the fall-back.
    platform::OverrideSystemLocale(QLocale(QLocale::German, QLocale::Germany));
    auto validate = [](QString const& document, QString& name, QString& category,
                       QString& description) {
        return XMLSettingReader().ValidateSettingBytes(document.toUtf8(), "Minimal", name, category,
                                                       description);
    };
    QString name = "n", category = "c", description = "d";
    EXPECT_TRUE(validate(Document({}), name, category, description));
    EXPECT_EQ(name, "Warm");
    EXPECT_EQ(category, "Film");
    EXPECT_EQ(description, "") << "no fall-back for the description";

    // One attribute is altered in an otherwise valid document, so the refusal can be due only to
    // the filter or the product name.
    for (QString const& other : {Document({}).replace("filter=\"Minimal\"", "filter=\"ColorFilm\""),
                                 Document({}).replace("set=\"Velmo\"", "set=\"Other\"")}) {
        name = "n", category = "c", description = "d";
        EXPECT_FALSE(validate(other, name, category, description));
        // Joining the outputs checks all three at once: they were seeded with n, c and d, so a
        // lone d means that name and category were emptied and the description was not touched.
        EXPECT_EQ(name + category + description, "d");
        // Reading does not look at whose setting it is.
        FilterParametersMap read;
        EXPECT_TRUE(XMLSettingReader().ReadSettingsFromXMLString(other, read));
    }
    name = "n", category = "c", description = "d";
    EXPECT_FALSE(validate(Document({}, {}, "2"), name, category, description));
    EXPECT_EQ(name + category + description, "ncd") << "a wrong version leaves the outputs";
    EXPECT_FALSE(validate("<lang locale=\"de_DE\" name=\"Loose\"/>", name, category, description))
        << "a document without a setting element is nobody's setting";
    // The first 120 characters end right after the name attribute of the lang element. The name
    // Warm is therefore in the text, yet none is handed out when the document breaks off.
    EXPECT_FALSE(validate(Document({}).left(120), name, category, description));
    EXPECT_EQ(name + category, "");
}

}  // namespace
}  // namespace settings_test
