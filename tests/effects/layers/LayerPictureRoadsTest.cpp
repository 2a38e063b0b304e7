// Every road a render takes a layer picture by gives the same rows: for
// every kind of file, at sizes of one and two rows or columns, and for every
// seed of the layer picture fuzz target's corpus, damaged ones among them.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "support/LayerPictureRoads.h"
#include "support/NoisyPicture.h"
#include "support/PictureKinds.h"

namespace {

using velmo::test::LayerPictureRoadsDisagree;

TEST(LayerPictureRoads, EveryKindReadsAlikeOnEveryRoad) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (velmo::test::PictureKind const kind : velmo::test::EveryPictureKind()) {
        for (QSize const size : {QSize(1, 1), QSize(2, 1), QSize(1, 2), QSize(37, 19)}) {
            SCOPED_TRACE(testing::Message() << velmo::test::NameOf(kind) << " " << size.width()
                                            << "x" << size.height());
            QString const path =
                folder.filePath(QStringLiteral("picture.%1").arg(velmo::test::SuffixOf(kind)));
            ASSERT_TRUE(velmo::test::WritePicture(
                path, kind,
                velmo::test::NoisyPicture(size.width(), size.height(), QImage::Format_ARGB32, 3)));
            EXPECT_EQ(LayerPictureRoadsDisagree(path, folder.filePath("scratch")), "");
        }
    }
}

TEST(LayerPictureRoads, EverySeedOfTheFuzzCorpusReadsAlike) {
    QByteArray const source = qgetenv("VELMO_SOURCE_DIR");
    if (source.isEmpty()) GTEST_SKIP() << "VELMO_SOURCE_DIR names no source tree";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QDir const corpus(QString::fromLocal8Bit(source) +
                      QStringLiteral("/fuzz/corpus/layer-picture"));
    QStringList const seeds = corpus.entryList(QDir::Files);
    EXPECT_GT(seeds.size(), 10);
    for (QString const& seed : seeds) {
        EXPECT_EQ(LayerPictureRoadsDisagree(corpus.filePath(seed), folder.filePath("scratch")), "")
            << seed.toStdString();
    }
}

}  // namespace
