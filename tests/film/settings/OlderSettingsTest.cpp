/*
 * Feeds setting documents to film filters and checks that the numbers stored for two enumerated
 * keys come back as FilmCode values. A case builds its XML with Setting and hands it to ReadBack,
 * which creates a filter of the wanted kind, lets it read the text into an empty map and returns
 * the value under the key. The film kinds have to be registered before a filter can be created by
 * number, so SetUp does that ahead of each body. The last test runs the same read over files from
 * a corpus directory and judges the messages as well as the values.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "effects/FilmCodes.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/support/LiveFilterKit.h"

namespace {

using framework_test::LiveFilterScope;

constexpr int kFilmFormat = "CGff"_key;
constexpr int kColorSystem = "CGcs"_key;

// With complete false the text breaks off inside a second param tag. The param for key is already
// closed by then, so a reader meets a whole value first and the XML error after it.
QString Setting(int key, QString const& value, bool complete = true) {
    // The key is written as a decimal number. The unsigned cast keeps a minus sign out of the
    // attribute if a key has its top bit set.
    QString text = QStringLiteral("<setting name=\"Old\"><param keyid=\"%1\">%2</param>")
                       .arg(static_cast<unsigned>(key))
                       .arg(value);
    return complete ? text + QStringLiteral("</setting>") : text + QStringLiteral("<param");
}

class OlderSettings : public testing::Test {
protected:
    void SetUp() override { RegisterFilmFilters(); }

    // The value stored for key after the film filter of kind read text.
    static int ReadBack(int kind, int key, QString const& text, bool* complete = nullptr) {
        // The result is used without a null check, so kind must be one that SetUp has registered;
        // the tests here pass 0, 1 and 2.
        std::shared_ptr<Filter> const filter = GeneralFilter::CreateFilter(kind);
        FilterParametersMap parameters;
        QString errors;
        // The outcome goes out through complete and does not stop the lookup below, so a case can
        // check which value a failed read left behind.
        bool const read = filter->UpdateSetting(text, parameters, errors);
        if (complete) *complete = read;
        return FilterParameters(parameters).GetParameter<int>(key);
    }

    // Built with the fixture, so it exists before SetUp runs and is destroyed only after the test
    // body and TearDown.
    LiveFilterScope live;
};

struct MigrationCase {
    char const* stored;
    int expected;
};

TEST_F(OlderSettings, FilmFormatIndicesBecomeCodes) {
    // Indices 0, 1 and 2 become fiF1, fiF2 and fiF3, while 7 and -1 lie outside that range and
    // fall back to fiF1. A number that is already a code must pass unchanged: 1718175282 is
    // 0x66694632, the characters f, i, F, 2, and has to stay fiF2 rather than count as an index
    // out of range.
    for (MigrationCase c :
         {MigrationCase{"0", FilmCode::fiF1}, MigrationCase{"1", FilmCode::fiF2},
          MigrationCase{"2", FilmCode::fiF3}, MigrationCase{"7", FilmCode::fiF1},
          MigrationCase{"-1", FilmCode::fiF1}, MigrationCase{"1718175281", FilmCode::fiF1},  // fiF1
          MigrationCase{"1718175282", FilmCode::fiF2},                                       // fiF2
          MigrationCase{"1718175283", FilmCode::fiF3}}) {
        // The three kinds must migrate this key alike, so each stored value is read once through
        // each of them.
        for (int kind : {0, 1, 2}) {
            EXPECT_EQ(
                ReadBack(kind, kFilmFormat, Setting(kFilmFormat, QString::fromLatin1(c.stored))),
                c.expected)
                << c.stored << " kind " << kind;
        }
    }
}

TEST_F(OlderSettings, ColorSystemIndicesBecomeCodes) {
    // Only index 1 means CGsu; 0 gives CGda, and so does 3, which is no known index. The two large
    // numbers are the codes themselves and stay as they are.
    for (MigrationCase c : {MigrationCase{"1", FilmCode::CGsu}, MigrationCase{"0", FilmCode::CGda},
                            MigrationCase{"3", FilmCode::CGda},
                            MigrationCase{"1128756085", FilmCode::CGsu},  // CGsu kept
                            MigrationCase{"1128752225", FilmCode::CGda}}) {
        EXPECT_EQ(ReadBack(1, kColorSystem, Setting(kColorSystem, QString::fromLatin1(c.stored))),
                  c.expected)
            << c.stored;
    }
}

TEST_F(OlderSettings, ValuesAreMigratedEvenWhenReadingFails) {
    // Starts as true so that the false expected below can only come from ReadBack.
    bool complete = true;
    // The 2 is read before the text breaks off, so it must arrive as fiF3 although the read as a
    // whole fails.
    EXPECT_EQ(ReadBack(0, kFilmFormat, Setting(kFilmFormat, QStringLiteral("2"), false), &complete),
              FilmCode::fiF3);
    EXPECT_FALSE(complete);
    // Without the key in the document the default code stays.
    EXPECT_EQ(ReadBack(0, kFilmFormat, QStringLiteral("<setting/>"), &complete), FilmCode::fiF1);
    EXPECT_TRUE(complete);
}

// Every seed of the older settings reader's fuzz corpus reads or fails with a
// message, and leaves the enumerated keys holding codes.
TEST_F(OlderSettings, EverySeedOfTheFuzzCorpusReadsOrFailsCleanly) {
    QByteArray const source = qgetenv("VELMO_SOURCE_DIR");
    if (source.isEmpty()) GTEST_SKIP() << "VELMO_SOURCE_DIR names no source tree";
    QDir const corpus(QString::fromLocal8Bit(source) +
                      QStringLiteral("/fuzz/corpus/older-settings"));
    int seeds = 0;
    // A missing directory yields an empty list and no error here; the count checked after the loop
    // turns that into a failure.
    for (QString const& name : corpus.entryList(QDir::Files)) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        QString const text = QString::fromUtf8(file.readAll());
        // A new filter, map and error text for each seed, so nothing read from one file can hide
        // or cause a failure in the next.
        std::shared_ptr<Filter> const filter = GeneralFilter::CreateFilter(1);
        FilterParametersMap map;
        QString errors;
        bool const read = filter->UpdateSetting(text, map, errors);
        // A complete read reports at most unknown keys; a failed one ends with
        // the message of its failure.
        QStringList const lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (read) {
            for (QString const& line : lines) {
                EXPECT_TRUE(line.endsWith(QStringLiteral("does not exist in the new settings")))
                    << name.toStdString() << ": " << line.toStdString();
            }
        } else {
            // A failed read has to explain itself: at least one line that is not empty, with the
            // text closed by a newline.
            EXPECT_FALSE(lines.isEmpty()) << name.toStdString();
            EXPECT_TRUE(errors.endsWith(QLatin1Char('\n'))) << name.toStdString();
        }
        FilterParameters const parameters(map);
        // Checked after failed reads too, since a broken document must not leave a raw index under
        // either key.
        EXPECT_TRUE(parameters.GetParameter<int>(kFilmFormat) == FilmCode::fiF1 ||
                    parameters.GetParameter<int>(kFilmFormat) == FilmCode::fiF2 ||
                    parameters.GetParameter<int>(kFilmFormat) == FilmCode::fiF3)
            << name.toStdString();
        EXPECT_TRUE(parameters.GetParameter<int>(kColorSystem) == FilmCode::CGda ||
                    parameters.GetParameter<int>(kColorSystem) == FilmCode::CGsu)
            << name.toStdString();
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

}  // namespace
