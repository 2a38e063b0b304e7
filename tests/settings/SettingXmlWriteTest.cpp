/*
 * Checks what XMLSettingWriter produces, from the exact text of a whole setting down to single
 * values, and that XMLSettingReader gets the same set back. ExampleSet is the common input, and
 * the expected text is put together from a shared body, the session keys and the end, because the
 * string form contains the session keys and the file form does not. The last tests make writing to
 * disk fail and look at the return value and at what is left in the folder.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QVariantMap>
#include <csignal>

#include "framework/ParameterTypeRegistry.h"
#include "settings/SettingsTestKit.h"
#include "settings/XMLSettingReader.h"
#include "settings/XMLSettingWriter.h"

namespace settings_test {
namespace {

// The example of a Color Film user setting, filled in no particular order.
FilterParametersMap ExampleSet() {
    FilterParametersMap set = NamedSet(QStringLiteral("Faded Summer"), QStringLiteral("Warm Looks"),
                                       QStringLiteral("Soft warm tones with light grain"));
    set.map.insert("SEus"_key, true);
    set.map.insert(kFilmName, QStringLiteral("Soft Amber"));
    set.map.insert(kResize, 0.5);
    set.map.insert("SEmo"_key, false);
    set.map.insert(kBrightness, true);
    set.map.insert(kDensity, 35);
    // The reader works these two out from the language maps, so the writer has to skip them; the
    // tests that compare the full text would show this string if it did not.
    set.map.insert("SEna"_key, QStringLiteral("never written"));
    set.map.insert("SEca"_key, QStringLiteral("never written"));
    return set;
}

// Parameters stand in ascending order of their numeric key. A key id is its four characters packed
// into an int, the first one highest: CFfd is 0x43466664, or 1128687204, and so comes before PSfi
// at 1347642985. The comment above each parameter is the description it was registered with.
QString const kExampleBody = QStringLiteral(
    "<setting set=\"Velmo\" filter=\"Minimal\" zkxml_version=\"1\">\n"
    "    <languages>\n"
    "        <lang locale=\"en_US\" name=\"Faded Summer\" category=\"Warm Looks\" desc=\"Soft warm "
    "tones with light grain\"/>\n"
    "    </languages>\n"
    "    <parameters>\n"
    "        <!--Filter Density-->\n"
    "        <param keyid=\"1128687204\">35</param>\n"
    "        <!--Preserve Brightness-->\n"
    "        <param keyid=\"1128689762\">true</param>\n"
    "        <!--Image Resize-->\n"
    "        <param keyid=\"1229812339\">0.5</param>\n"
    "        <!--Film Partial Setting Name-->\n"
    "        <param keyid=\"1347642985\">Soft Amber</param>\n");

// Both keys begin with S and so sort after the example keys, which is why they can form a block of
// their own between the body and the end.
QString const kSessionKeys = QStringLiteral(
    "        <!--Setting has been modified-->\n"
    "        <param keyid=\"1397058927\">false</param>\n"
    "        <!--Is a User Setting-->\n"
    "        <param keyid=\"1397060979\">true</param>\n");

QString const kEnd = QStringLiteral("    </parameters>\n</setting>\n");

using SettingXmlWrite = SettingsTest;

TEST_F(SettingXmlWrite, TheTextFormIsExactAndKeepsTheSessionKeys) {
    // The writer appends to the string it is given, so text already there has to survive in front
    // of the XML declaration.
    QString text = QStringLiteral("kept:");
    EXPECT_TRUE(XMLSettingWriter().WriteSettingsToXMLString(text, ExampleSet()));
    EXPECT_EQ(text, QStringLiteral("kept:<?xml version=\"1.0\"?>\n") + kExampleBody + kSessionKeys +
                        kEnd);
}

TEST_F(SettingXmlWrite, AFileIsLittleEndianUtf16WithAMarkAndLeavesOutTheSessionKeys) {
    QString const path = dataHome.filePath(QStringLiteral("Example.f1s"));
    ASSERT_TRUE(XMLSettingWriter().WriteSettingsToFile(path, ExampleSet()));
    QByteArray const bytes = ReadBytes(path);
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE<\0?\0x\0m\0l\0"));
    // The decoder drops the byte-order mark, so the decoded text starts at the XML declaration.
    // Unlike the string form, the file names its encoding there.
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    EXPECT_EQ(
        QString(decoder.decode(bytes)),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n") + kExampleBody + kEnd);
    // Decoding happens when the result is turned into a QString, so the error state means
    // something only after the comparison above.
    EXPECT_FALSE(decoder.hasError());
}

TEST_F(SettingXmlWrite, ValuesTakeTheirTextFromTheValueItself) {
    // The text follows the type of the stored value, not the registered one, so a string under the
    // int key density is written as it is. 0.1 + 0.2 is 0.30000000000000004 in full and comes out
    // as 0.3. An empty string gives an element without content, which the reader does not store.
    // The angle brackets tie an expectation to the whole content of an element: >7< does not match
    // 17.
    struct Case {
        int key;
        QVariant value;
        char const* text;
    } const cases[] = {
        {kResize, 0.1 + 0.2, ">0.3<"},  // 15 significant digits
        {kResize, 1e-7, ">1e-07<"},
        {kResize, 123456789012345678.0, ">1.23456789012346e+17<"},
        {kResize, -2.0, ">-2<"},
        {kDensity, -35, ">-35<"},
        {kDensity, QStringLiteral("text under an int key"), ">text under an int key<"},
        {kFilmName, QStringLiteral("a<b & \"c\""), ">a&lt;b &amp; &quot;c&quot;<"},
        {kFilmName, QString(), "<param keyid=\"1347642985\"/>"},
        {"Xunk"_key, 7, ">7<"},
    };
    for (Case const& c : cases) {
        FilterParametersMap set;
        set.map.insert(c.key, c.value);
        QString text;
        XMLSettingWriter().WriteSettingsToXMLString(text, set);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.text))) << text.toStdString();
    }
}

TEST_F(SettingXmlWrite, ExcludedKeysAndEmptyDescriptionsAreRespected) {
    FilterParametersMap set;
    set.map.insert(kDensity, 1);
    set.map.insert("Xunk"_key, 2);
    // The registry is shared by the whole process, so the exclusion is undone right after the
    // write; left in place, it would drop density from the sets that later tests write.
    ParameterTypeRegistry::single.excludedKeys = {kDensity};
    QString text;
    XMLSettingWriter().WriteSettingsToXMLString(text, set);
    ParameterTypeRegistry::single.excludedKeys.clear();
    EXPECT_FALSE(text.contains(QStringLiteral("1128687204")));
    // A key without a description has no comment before it.
    EXPECT_TRUE(text.contains(QStringLiteral("<parameters>\n        <param keyid=\"")));
}

TEST_F(SettingXmlWrite, LocalesComeInCodeUnitOrderAndOnlyThoseWithANameAreWritten) {
    FilterParametersMap set;
    set.map.insert("SEls"_key,
                   QVariantMap{{"fr_FR", "Chaud"}, {"de_DE", "Warm"}, {"en_US", "Warm"}});
    // Names decide which locales are written: a category alone does not make a lang entry. A name
    // alone does, with its category and description as empty attributes.
    set.map.insert("SElc"_key, QVariantMap{{"it_IT", "only a category"}});
    QString text;
    XMLSettingWriter().WriteSettingsToXMLString(text, set);
    qsizetype const de = text.indexOf(QStringLiteral("de_DE"));
    qsizetype const en = text.indexOf(QStringLiteral("en_US"));
    qsizetype const fr = text.indexOf(QStringLiteral("fr_FR"));
    // indexOf gives -1 for a text that is missing. The first condition rules that out for de_DE,
    // and the chain then does so for the other two.
    EXPECT_TRUE(de > 0 && de < en && en < fr);
    EXPECT_FALSE(text.contains(QStringLiteral("it_IT")));
    EXPECT_TRUE(text.contains(QStringLiteral("name=\"Chaud\" category=\"\" desc=\"\"")));
}

TEST_F(SettingXmlWrite, AnEmptyNameMapWritesEmptyLanguagesAndReadsBackWithItsParameters) {
    FilterParametersMap set;
    set.map.insert(kDensity, 12);
    QString text;
    XMLSettingWriter().WriteSettingsToXMLString(text, set);
    EXPECT_TRUE(text.contains(QStringLiteral("<languages/>")));
    FilterParametersMap back;
    // The result is false because no language has a name, yet the parameters have been stored. A
    // caller must not take false to mean that the map is empty.
    EXPECT_FALSE(XMLSettingReader().ReadSettingsFromXMLString(text, back));
    EXPECT_EQ(back.map.value(kDensity), QVariant(12));
    EXPECT_EQ(back.map.value("SEna"_key), QVariant(QString()));
}

// Every byte order a factory file may come in reads back to the set written.
TEST_F(SettingXmlWrite, FileBytesRoundTripInEitherByteOrderWithOrWithoutAMark) {
    FilterParametersMap const written = ExampleSet();
    QByteArray const le = XMLSettingWriter::SettingFileBytes(written, QStringLiteral("Minimal"));
    // Swapping the bytes of each pair turns the whole file big-endian, mark included: FF FE
    // becomes FE FF. The loop condition keeps both indexes in range and would leave an odd last
    // byte at zero.
    QByteArray be(le.size(), '\0');
    for (qsizetype i = 0; i + 1 < le.size(); i += 2) {
        be[i] = le[i + 1];
        be[i + 1] = le[i];
    }
    QString const text = QStringDecoder(QStringDecoder::Utf16LE).decode(le);
    // Dropping two bytes removes just the mark. For UTF-8 the first line has to go as well, since
    // it still declares UTF-16 and would contradict the bytes.
    struct Case {
        char const* label;
        QByteArray bytes;
    } const cases[] = {
        {"little-endian with mark", le},
        {"little-endian without mark", le.mid(2)},
        {"big-endian with mark", be},
        {"big-endian without mark", be.mid(2)},
        {"UTF-8 with the UTF-16 declaration dropped", text.mid(text.indexOf('\n') + 1).toUtf8()},
    };
    for (Case const& c : cases) {
        FilterParametersMap read;
        EXPECT_TRUE(XMLSettingReader().ReadSettingsFromBytes(c.bytes, read)) << c.label;
        for (int key :
             {kDensity, kBrightness, kResize, kFilmName, "SEls"_key, "SElc"_key, "SEld"_key}) {
            EXPECT_EQ(read.map.value(key), written.map.value(key)) << c.label << " key " << key;
        }
        // The written set holds a placeholder text under these two keys, so they are compared with
        // the en_US entries from which the reader derives them.
        EXPECT_EQ(read.map.value("SEna"_key), QVariant(QStringLiteral("Faded Summer"))) << c.label;
        EXPECT_EQ(read.map.value("SEca"_key), QVariant(QStringLiteral("Warm Looks"))) << c.label;
        EXPECT_FALSE(read.map.contains("SEmo"_key) || read.map.contains("SEus"_key)) << c.label;
        QString name, category, description;
        EXPECT_TRUE(XMLSettingReader().ValidateSettingBytes(c.bytes, QStringLiteral("Minimal"),
                                                            name, category, description))
            << c.label;
        EXPECT_EQ(description, QStringLiteral("Soft warm tones with light grain")) << c.label;
    }
}

TEST_F(SettingXmlWrite, TheTextFormRoundTripsItsSessionKeys) {
    QString text;
    XMLSettingWriter().WriteSettingsToXMLString(text, ExampleSet());
    FilterParametersMap read;
    ASSERT_TRUE(XMLSettingReader().ReadSettingsFromXMLString(text, read));
    EXPECT_EQ(read.map.value("SEus"_key), QVariant(true));
    EXPECT_EQ(read.map.value("SEmo"_key), QVariant(false));
    QString again;
    // The map read back also holds the chosen name and category. Equal text confirms that neither
    // reaches the output.
    XMLSettingWriter().WriteSettingsToXMLString(again, read);
    EXPECT_EQ(again, text);
}

// A full disk must neither truncate the old setting nor report success: the
// write is cut short here by a file-size limit.
TEST_F(SettingXmlWrite, AFailedWriteLeavesTheOldFileWholeAndReportsFailure) {
    QString const path = dataHome.filePath(QStringLiteral("Kept.f1s"));
    WriteBytes(path, "old setting");
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, whose default action ends the process. With the signal
    // ignored, the write returns an error instead, which is the case under test.
    auto const previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowering only the soft limit lets the saved one be restored without special rights. 64 bytes
    // hold the 11-byte old file but not the new setting.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool const written = XMLSettingWriter().WriteSettingsToFile(path, ExampleSet());
    // Limit and handler are put back before any expectation runs, because the limit holds for the
    // whole process and would also cut short a test report written to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(path), QByteArray("old setting"));
    EXPECT_EQ(QDir(dataHome.path()).entryList(QDir::Files), QStringList{"Kept.f1s"})
        << "no temporary file is left behind";
}

TEST_F(SettingXmlWrite, AFileThatCannotBeCreatedIsReported) {
    // The writer does not create the missing folder; it returns false.
    EXPECT_FALSE(XMLSettingWriter().WriteSettingsToFile(
        dataHome.filePath(QStringLiteral("no such folder/x.f1s")), ExampleSet()));
}

}  // namespace
}  // namespace settings_test
