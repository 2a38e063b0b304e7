#include <QDir>
#include <QFile>

#include "host/ImageIO.h"
#include "host/PhotoFiles.h"

namespace velmo::test {
namespace {

using FuzzCorpusTest = PhotoFileTest;

// Every seed of the readers' fuzz corpus, under its reader's suffix, reads
// either as a photo or with an ImageIOException, and never brings the reader down.
TEST_F(FuzzCorpusTest, EverySeedReadsOrFailsCleanly) {
    QByteArray const source = qgetenv("VELMO_SOURCE_DIR");
    if (source.isEmpty()) GTEST_SKIP() << "VELMO_SOURCE_DIR names no source tree";
    int seeds = 0;
    for (QString const& reader : {QStringLiteral("jpeg"), QStringLiteral("tiff")}) {
        QDir const corpus(QString::fromLocal8Bit(source) + QStringLiteral("/fuzz/corpus/") +
                          reader);
        for (QString const& name : corpus.entryList(QDir::Files)) {
            QString const copy = Path(QStringLiteral("seed.") + reader);
            QFile::remove(copy);
            ASSERT_TRUE(QFile::copy(corpus.filePath(name), copy));
            ImageIO io;
            try {
                io.ReadImage(copy);
                EXPECT_EQ(io.InputBuffer()->channels, 3) << name.toStdString();
            } catch (ImageIOException const& e) {
                EXPECT_FALSE(e.message.isEmpty()) << name.toStdString();
            }
            ++seeds;
        }
    }
    EXPECT_GT(seeds, 0);
}

}  // namespace
}  // namespace velmo::test
