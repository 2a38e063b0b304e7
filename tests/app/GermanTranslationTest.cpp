#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "panels/FilmPanelTables.h"

// Every text of the program has a German translation. Run alone with
// `ctest -R GermanTranslation --output-on-failure`; a failure names each text
// that lacks one, by its translation context.
namespace {

QString const kTranslationFile = QStringLiteral("/resources/translations/velmo_de.ts");

using ContextText = std::pair<QString, QString>;

struct TranslationEntries {
    std::set<ContextText> finished;
    std::vector<ContextText> unfinished;
};

// One message of a translation file: its text, and whether its translation
// is finished (one lupdate marks unfinished, or one left empty, is not).
std::pair<QString, bool> ReadMessage(QXmlStreamReader& reader) {
    QString source;
    bool finished = false;
    while (reader.readNextStartElement()) {
        if (reader.name() == u"source") {
            source = reader.readElementText();
        } else if (reader.name() == u"translation") {
            QString const type = reader.attributes().value(QStringLiteral("type")).toString();
            QString const text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            finished = type.isEmpty() && !text.isEmpty();
        } else {
            reader.skipCurrentElement();
        }
    }
    return {source, finished};
}

// What a translation file holds: each text in its context, translated or not.
TranslationEntries ReadTranslationFile(QString const& path) {
    TranslationEntries entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return entries;
    }
    QXmlStreamReader reader(&file);
    QString context;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) continue;
        if (reader.name() == u"name") {
            context = reader.readElementText();
        } else if (reader.name() == u"message") {
            auto const [source, finished] = ReadMessage(reader);
            if (finished) {
                entries.finished.insert({context, source});
            } else {
                entries.unfinished.push_back({context, source});
            }
        }
    }
    EXPECT_FALSE(reader.hasError())
        << path.toStdString() << ": " << reader.errorString().toStdString();
    return entries;
}

std::string Listed(std::vector<ContextText> const& texts) {
    std::string list;
    for (auto const& [context, source] : texts) {
        QString shown = source;
        shown.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        list += "\n  " + context.toStdString() + ": \"" + shown.toStdString() + "\"";
    }
    return list;
}

QString SourceFolder() {
    return QString::fromLocal8Bit(qgetenv("VELMO_SOURCE_DIR"));
}

// lupdate gathers the texts of the sources into a copy of the translation
// file as the update_translations target gathers them into the file itself;
// what it leaves unfinished is new, changed or never translated.
TEST(GermanTranslation, EveryTextOfTheSourcesHasOne) {
    QString const source = SourceFolder();
    if (source.isEmpty()) GTEST_SKIP() << "VELMO_SOURCE_DIR names no source tree";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString const copy = folder.filePath(QStringLiteral("velmo_de.ts"));
    ASSERT_TRUE(QFile::copy(source + kTranslationFile, copy));
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(
        QStringLiteral(VELMO_LUPDATE),
        {QStringLiteral("-no-obsolete"), QStringLiteral("-locations"), QStringLiteral("none"),
         source + QStringLiteral("/src"), QStringLiteral("-ts"), copy});
    ASSERT_TRUE(lupdate.waitForFinished(300'000)) << lupdate.errorString().toStdString();
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAll().toStdString();

    std::vector<ContextText> const missing = ReadTranslationFile(copy).unfinished;
    EXPECT_TRUE(missing.empty())
        << missing.size() << " texts of the program have no German translation in "
        << kTranslationFile.mid(1).toStdString()
        << ". Build the update_translations target, which gathers them into that file, "
           "and translate each entry it leaves unfinished:"
        << Listed(missing);
}

// The panels translate the texts of their tables, which lupdate finds only
// where each is marked QT_TRANSLATE_NOOP with the table's context.
TEST(GermanTranslation, EveryPanelTextHasOne) {
    QString const source = SourceFolder();
    if (source.isEmpty()) GTEST_SKIP() << "VELMO_SOURCE_DIR names no source tree";
    std::set<ContextText> const translated =
        ReadTranslationFile(source + kTranslationFile).finished;
    std::set<ContextText> missing;
    for (PanelTable const* table : {&BlackAndWhitePanel(), &ColorFilmPanel(true)}) {
        QString const context = QString::fromLatin1(table->context);
        auto check = [&](char const* text) {
            if (!text) return;
            ContextText const entry{context, QString::fromUtf8(text)};
            if (!translated.contains(entry)) missing.insert(entry);
        };
        for (PanelControl const& control : table->controls) {
            check(control.tab);
            check(control.group);
            // The dialog makes the framework's controls with texts of its own.
            if (control.placement == Placement::Framework) continue;
            check(control.label);
            check(control.tooltip);
            for (ListItem const& item : control.items) check(item.text);
        }
    }
    EXPECT_TRUE(missing.empty())
        << missing.size()
        << " texts of the film panels have no German translation. Mark each "
           "QT_TRANSLATE_NOOP(\"FilmPanel\", ...) in its table, build the "
           "update_translations target and translate it:"
        << Listed(std::vector<ContextText>(missing.begin(), missing.end()));
}

}  // namespace
