#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "settings/SettingsTestKit.h"
#include "settings/XMLSettingReader.h"

namespace settings_test {
namespace {

using FuzzCorpus = SettingsTest;

// Every seed of the setting reader's fuzz corpus reads or is refused, both as
// a file and in validation (which does not look at parameters); the seeds
// named valid are whole settings.
TEST_F(FuzzCorpus, EverySeedReadsOrIsRefusedCleanly) {
    QByteArray const source = qgetenv("VELMO_SOURCE_DIR");
    if (source.isEmpty()) GTEST_SKIP() << "VELMO_SOURCE_DIR names no source tree";
    QDir const corpus(QString::fromLocal8Bit(source) + QStringLiteral("/fuzz/corpus/settings"));
    QStringList const seeds = corpus.entryList(QDir::Files);
    EXPECT_GE(seeds.size(), 3);
    for (QString const& seed : seeds) {
        bool const valid = seed.startsWith(QStringLiteral("valid"));
        FilterParametersMap read;
        bool const wasRead = XMLSettingReader().ReadSettingsFromFile(corpus.filePath(seed), read);
        EXPECT_TRUE(!valid || wasRead) << seed.toStdString();
        if (valid) {
            EXPECT_EQ(read.map.value(kDensity), QVariant(35)) << seed.toStdString();
        }
        QString name, category, description;
        bool const listed = XMLSettingReader().ValidateSettingInFile(
            corpus.filePath(seed), QStringLiteral("ColorFilm"), name, category, description);
        EXPECT_TRUE(!valid || listed) << seed.toStdString();
        EXPECT_EQ(listed, !name.isEmpty()) << seed.toStdString();
    }
}

}  // namespace
}  // namespace settings_test
