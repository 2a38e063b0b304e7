#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "sharing/FlickrReplyReader.h"

namespace velmo::test {
namespace {

// Every seed of the reply reader's fuzz corpus ends in a response or an
// error with a message; a reply that is not "ok" never reads as success.
TEST(FlickrReplyCorpusTest, EverySeedReadsOrFailsWithAMessage) {
    QByteArray const source = qgetenv("VELMO_SOURCE_DIR");
    if (source.isEmpty()) GTEST_SKIP() << "VELMO_SOURCE_DIR names no source tree";
    QDir const corpus(QString::fromLocal8Bit(source) + QStringLiteral("/fuzz/corpus/flickr-reply"));
    QStringList const seeds = corpus.entryList(QDir::Files);
    EXPECT_FALSE(seeds.isEmpty());
    QtfRequest const request{{"user", "username,fullname"}, {"photoset", "id"}, {"token", ""}};
    for (QString const& name : seeds) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray const bytes = file.readAll();
        FlickrReplyReader reader;
        reader.parse(bytes, QStringLiteral("rsp"), request);
        EXPECT_FALSE(reader.error.message.isEmpty()) << name.toStdString();
        if (!bytes.contains("stat=\"ok\"")) {
            EXPECT_NE(reader.error.code, 0) << name.toStdString();
        }
    }
}

// A failure reply's unknown elements are skipped however deep they nest.
TEST(FlickrReplyCorpusTest, DeeplyNestedFailureReplyStillGivesTheServiceError) {
    int const depth = 1000000;
    QByteArray const body = "<rsp stat=\"fail\">" + QByteArray("<a>").repeated(depth) +
                            QByteArray("</a>").repeated(depth) +
                            "<err code=\"98\" msg=\"Invalid auth token\"/></rsp>";
    FlickrReplyReader reader;
    reader.parse(body, QStringLiteral("rsp"), {});
    EXPECT_EQ(reader.error.code, 98);
    EXPECT_EQ(reader.error.message, QStringLiteral("Invalid auth token"));
}

}  // namespace
}  // namespace velmo::test
