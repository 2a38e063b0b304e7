#include <QDir>
#include <QFile>
#include <optional>
#include <string_view>

#include "host/ImageIO.h"
#include "host/LayerPictureOrientation.h"
#include "host/PhotoFiles.h"
#include "platform/RegularFile.h"
#include "support/XmpPieces.h"

namespace velmo::test {
namespace {

using FuzzCorpusTest = PhotoFileTest;

// The seed corpus of a fuzz target, by its folder under fuzz/corpus/; none
// where the source tree is not named.
std::optional<QDir> Corpus(QString const& name) {
    QByteArray const source = qgetenv("VELMO_SOURCE_DIR");
    if (source.isEmpty()) return std::nullopt;
    return QDir(QString::fromLocal8Bit(source) + QStringLiteral("/fuzz/corpus/") + name);
}

// Every seed of the readers' fuzz corpus, under its reader's suffix, reads
// either as a photo or with an ImageIOException, and never brings the reader down.
TEST_F(FuzzCorpusTest, EverySeedReadsOrFailsCleanly) {
    int seeds = 0;
    for (QString const& reader : {QStringLiteral("jpeg"), QStringLiteral("tiff")}) {
        std::optional<QDir> const found = Corpus(reader);
        if (!found) GTEST_SKIP() << "VELMO_SOURCE_DIR names no source tree";
        QDir const& corpus = *found;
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

// Every seed of the orientation reader's corpus gives an orientation without
// a fault (which the sanitizer trees would catch), its markers, chunks and
// blocks damaged ones among them.
TEST_F(FuzzCorpusTest, EveryOrientationSeedReads) {
    std::optional<QDir> const corpus = Corpus(QStringLiteral("layer-picture-orientation"));
    if (!corpus) GTEST_SKIP() << "VELMO_SOURCE_DIR names no source tree";
    QStringList const seeds = corpus->entryList(QDir::Files);
    EXPECT_GT(seeds.size(), 10);
    for (QString const& seed : seeds) {
        platform::RegularFile const file(corpus->filePath(seed));
        ASSERT_TRUE(file.IsOpen()) << seed.toStdString();
        LayerPictureOrientation(file);
    }
}

// Every seed of the XMP reader's corpus, well-formed or not, reads alike
// whole and in pieces.
TEST_F(FuzzCorpusTest, EveryXmpSeedReadsAlikeInPieces) {
    std::optional<QDir> const corpus = Corpus(QStringLiteral("xmp-orientation"));
    if (!corpus) GTEST_SKIP() << "VELMO_SOURCE_DIR names no source tree";
    QStringList const seeds = corpus->entryList(QDir::Files);
    EXPECT_GT(seeds.size(), 10);
    for (QString const& seed : seeds) {
        QByteArray const packet = ReadFile(corpus->filePath(seed));
        EXPECT_EQ(XmpPiecesDisagree(std::string_view(packet.constData(), packet.size())), "")
            << seed.toStdString();
    }
}

}  // namespace
}  // namespace velmo::test
