/*
 * Checks how tone curve files are written, read back and refused, without any editor. Curves are
 * turned to text, written to a temporary folder and read again; the results are compared byte for
 * byte or by channel text. Broken input goes to the parser directly and also through the file
 * reader, which adds the checks on size and kind of file. Refusals are told apart as CannotOpen
 * and Malformed, and a failed write must leave the folder as it was.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "effects/ToneCurve.h"
#include "panels/ToneCurveFile.h"
#include "support/NamedPipe.h"

namespace {

using velmo::test::NamedPipe;

// The layout is fixed to the byte: four spaces of indent and no line break after the closing tag.
QByteArray const kIdentityFile =
    "<?xml version=\"1.0\"?>\n"
    "<tone_curve>\n"
    "    <channel index=\"0\">RGBCurve: 2 0 0 0 0 0 0 1 1</channel>\n"
    "    <channel index=\"1\">RedCurve: 2 0 0 0 0 0 0 1 1</channel>\n"
    "    <channel index=\"2\">GreenCurve: 2 0 0 0 0 0 0 1 1</channel>\n"
    "    <channel index=\"3\">BlueCurve: 2 0 0 0 0 0 0 1 1</channel>\n"
    "</tone_curve>";

FlattenedToneCurve IdentityCurve() {
    ToneCurve curve;
    curve.Reset(ToneCurve::kAllChannels);
    return curve.Flatten();
}

FlattenedToneCurve VariedCurve() {
    ToneCurve curve;
    curve.Reset(ToneCurve::kAllChannels);
    curve.AddControlPoint(ToneCurve::kMaster, 0.25f, {0.4f});
    curve.AddControlPoint(ToneCurve::kRed, 0.6f, {0.55f});
    curve.AddControlPoint(ToneCurve::kBlue, 0.123457f, {0.9f});
    curve.SetContrast(ToneCurve::kMaster, 0.37f);
    curve.SetShadows(ToneCurve::kGreen, -0.5f);
    curve.SetMidtones(ToneCurve::kRed, 0.01f);
    curve.SetHighlights(ToneCurve::kBlue, -1.0f);
    return curve.Flatten();
}

class ToneCurveFileTest : public testing::Test {
protected:
    QString Path(QString const& name) const { return QDir(folder.path()).filePath(name); }
    // Uses one file name for each call, so a new call replaces the bytes of the last one. The file
    // is closed when the function returns, and the path can be read at once.
    QString WriteBytes(QByteArray const& bytes) {
        QString const path = Path("given.f1c");
        QFile file(path);
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(ToneCurveFileTest, AWrittenFileHasTheExactLayout) {
    EXPECT_EQ(ToneCurveFileText(IdentityCurve()).toUtf8(), kIdentityFile);
    QString const path = Path("curve.f1c");
    ASSERT_TRUE(WriteToneCurveFile(path, ToneCurveFileText(IdentityCurve())));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read as raw bytes, to show that writing adds nothing to the text.
    EXPECT_EQ(file.readAll(), kIdentityFile);
}

TEST_F(ToneCurveFileTest, ASavedFileReadsBackToTheSameChannelTexts) {
    FlattenedToneCurve const saved = VariedCurve();
    QString const path = Path("varied.f1c");
    ASSERT_TRUE(WriteToneCurveFile(path, ToneCurveFileText(saved)));
    ToneCurveFileRead const read = ReadToneCurveFile(path);
    ASSERT_EQ(read.error, ToneCurveFileError::None);
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(read.curve.GetCurveDataAsText(channel), saved.GetCurveDataAsText(channel));
    }
}

TEST_F(ToneCurveFileTest, WritingOverAFileReplacesItWholeAndLeavesNothingBeside) {
    QString const path = Path("curve.f1c");
    // The longer text goes first, so remains of it would show behind the shorter one.
    ASSERT_TRUE(WriteToneCurveFile(path, ToneCurveFileText(VariedCurve())));
    ASSERT_TRUE(WriteToneCurveFile(path, ToneCurveFileText(IdentityCurve())));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kIdentityFile);
    // A temporary file left over from writing would appear in this list.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"curve.f1c"});
}

TEST_F(ToneCurveFileTest, AFailedWriteIsReportedAndLeavesTheOldFile) {
    // The writer does not create missing folders.
    EXPECT_FALSE(WriteToneCurveFile(Path("missing/curve.f1c"), kIdentityFile));
    // A folder in the file's place cannot be replaced by the finished file.
    QString const path = Path("taken.f1c");
    ASSERT_TRUE(QDir(folder.path()).mkdir("taken.f1c"));
    // A bystander under another name. It must be the only file in the folder after the failed
    // write, which rules out a leftover temporary file.
    WriteBytes("keep");
    EXPECT_FALSE(WriteToneCurveFile(path, kIdentityFile));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"given.f1c"});
}

TEST_F(ToneCurveFileTest, TheOlderRootNameReadsLikeTheNewOne) {
    QByteArray older = kIdentityFile;
    // Replaces the name in both the opening and the closing tag, so the file stays well formed.
    older.replace("tone_curve", "characteristic_curve");
    EXPECT_EQ(ReadToneCurveFile(WriteBytes(older)).error, ToneCurveFileError::None);
}

// The comparison is case-sensitive and looks at the end alone: mine.F1C and mine.f1c.txt both get
// a further .f1c.
TEST_F(ToneCurveFileTest, ASuffixIsAddedUnlessTheNameEndsInIt) {
    struct {
        char const* typed;
        char const* saved;
    } const cases[] = {
        {"/t/mine", "/t/mine.f1c"},
        {"/t/mine.f1c", "/t/mine.f1c"},
        {"/t/mine.F1C", "/t/mine.F1C.f1c"},
        {"/t/mine.f1c.txt", "/t/mine.f1c.txt.f1c"},
    };
    for (auto const& c : cases) EXPECT_EQ(WithToneCurveSuffix(c.typed), c.saved) << c.typed;
}

// Joins the pieces as they are, unchecked, so callers can pass broken elements or a lone opening
// tag.
QByteArray Channels(std::initializer_list<char const*> channels, char const* root = "tone_curve") {
    QByteArray text = QByteArray("<?xml version=\"1.0\"?>\n<") + root + ">";
    for (char const* channel : channels) text += channel;
    return text + "</" + root + ">";
}

char const* const kRgbChannel = "<channel index=\"0\">RGBCurve: 2 0 0 0 0 0 0 1 1</channel>";
char const* const kRedChannel = "<channel index=\"1\">RedCurve: 2 0 0 0 0 0 0 1 1</channel>";
char const* const kGreenChannel = "<channel index=\"2\">GreenCurve: 2 0 0 0 0 0 0 1 1</channel>";
char const* const kBlueChannel = "<channel index=\"3\">BlueCurve: 2 0 0 0 0 0 0 1 1</channel>";

TEST_F(ToneCurveFileTest, BrokenOrHostileFilesAreRefused) {
    // The number of channels is not enough: indexGivenTwice has four elements but lacks index 3,
    // and wrongPrefix has all four indexes but red's text under blue's. In unclosed the last three
    // bytes are cut, which breaks the closing tag. The entities would unfold to 10 * 8 * 10 * 7 =
    // 5600 copies of a. The oversized case holds four good channels and fails for its 70000
    // trailing spaces.
    struct {
        char const* name;
        QByteArray bytes;
    } const cases[] = {
        {"threeChannels", Channels({kRgbChannel, kRedChannel, kGreenChannel})},
        {"fiveChannels",
         Channels({kRgbChannel, kRedChannel, kGreenChannel, kBlueChannel, kBlueChannel})},
        {"unknownIndex", Channels({kRgbChannel, kRedChannel, kGreenChannel,
                                   "<channel index=\"7\">BlueCurve: 2 0 0 0 0 0 0 1 1</channel>"})},
        {"indexGivenTwice", Channels({kRgbChannel, kRedChannel, kGreenChannel, kGreenChannel})},
        {"secondRootForAChannel",
         Channels({kRgbChannel, kRedChannel, "<tone_curve/>", kGreenChannel})},
        {"wrongPrefix", Channels({kRgbChannel, kRedChannel, kGreenChannel,
                                  "<channel index=\"3\">RedCurve: 2 0 0 0 0 0 0 1 1</channel>"})},
        {"emptyChannel",
         Channels({kRgbChannel, kRedChannel, kGreenChannel, "<channel index=\"3\"/>"})},
        {"noRoot", QByteArray(kRgbChannel)},
        {"unclosed", Channels({kRgbChannel, kRedChannel, kGreenChannel, kBlueChannel}).chopped(3)},
        {"empty", ""},
        {"notXml", "\x89PNG\r\n\x1a\n"},
        {"entityBomb",
         "<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;\">]>"
         "<tone_curve><channel index=\"0\">&e;</channel></tone_curve>"},
        {"oversized", Channels({kRgbChannel, kRedChannel, kGreenChannel, kBlueChannel}) +
                          QByteArray(70000, ' ')},
    };
    for (auto const& c : cases) {
        // Only the file reader knows sizes.
        if (c.bytes.size() < 65536) {
            EXPECT_FALSE(ParseToneCurveFile(c.bytes)) << c.name;
        }
        EXPECT_EQ(ReadToneCurveFile(WriteBytes(c.bytes)).error, ToneCurveFileError::Malformed)
            << c.name;
    }
}

// The file dialog lets the user pick anything: whatever is no regular file
// cannot be opened, and a named pipe does not make the reader wait.
TEST_F(ToneCurveFileTest, OnlyARegularFileIsOpened) {
    NamedPipe const pipe(QStringLiteral("pipe.f1c"));
    ASSERT_TRUE(pipe.IsValid());
    ASSERT_TRUE(QFile::link(pipe.Path(), Path("pipe-link.f1c")));
    // A device that yields zeros without end, so a reader that waited for the end of the file
    // would never finish.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero.f1c")));
    // Covers a pipe, links to a pipe and a device, a missing file and a folder. The links show
    // that the target counts, not the link.
    for (QString const& path : {pipe.Path(), Path("pipe-link.f1c"), Path("zero.f1c"),
                                Path("absent.f1c"), folder.path()}) {
        EXPECT_TRUE(pipe.ReturnsUnaided([&] {
            EXPECT_EQ(ReadToneCurveFile(path).error, ToneCurveFileError::CannotOpen);
        })) << path.toStdString();
    }
}

// What the reader leaves open: element order, nesting and extra content do
// not matter as long as one root and the four channels are there.
TEST_F(ToneCurveFileTest, ChannelsAreFoundInAnyOrderAndNesting) {
    // Blue comes first, the master sits inside a group and red comes last, so the index attribute
    // alone can place them.
    QByteArray const shuffled = Channels({kBlueChannel, "<group>", kRgbChannel, "</group>",
                                          kGreenChannel, "<note>x</note>", kRedChannel});
    std::optional<FlattenedToneCurve> const curve = ParseToneCurveFile(shuffled);
    ASSERT_TRUE(curve.has_value());
    EXPECT_EQ(curve->GetCurveDataAsText(3), "BlueCurve: 2 0 0 0 0 0 0 1 1");
}

// The readers' fuzz corpus replays through the reader without harm.
TEST_F(ToneCurveFileTest, EveryFuzzSeedParsesOrIsRefused) {
    QByteArray const source = qgetenv("VELMO_SOURCE_DIR");
    if (source.isEmpty()) GTEST_SKIP() << "VELMO_SOURCE_DIR names no source tree";
    QDir const corpus(QString::fromLocal8Bit(source) + "/fuzz/corpus/f1c");
    QStringList const seeds = corpus.entryList(QDir::Files);
    // Without this check a missing or empty folder would pass, as the loop would not run at all.
    EXPECT_FALSE(seeds.isEmpty());
    for (QString const& name : seeds) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::optional<FlattenedToneCurve> const curve = ParseToneCurveFile(file.readAll());
        // Both outcomes are allowed; a seed that is accepted must at least give a text for the
        // master channel.
        if (curve) {
            EXPECT_FALSE(curve->GetCurveDataAsText(0).isEmpty()) << name.toStdString();
        }
    }
}

}  // namespace
