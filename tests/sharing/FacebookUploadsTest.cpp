#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>

#include "StandInCurl.h"
#include "sharing/FacebookUploads.h"
#include "support/LoopbackResponder.h"

namespace velmo::test {
namespace {

QString const kToken = QStringLiteral("EAAB-secret\"token\\");
QUrl const kAddress(QStringLiteral("https://graph.example.test/77/photos"));

class FacebookUploadsTest : public testing::Test {
protected:
    QStringList Photos(int n) {
        QStringList paths;
        for (int i = 0; i < n; ++i) {
            QString const path = folder.filePath(QStringLiteral("photo %1;type=x.jpg").arg(i));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("jpeg");
            paths << path;
        }
        return paths;
    }
    // Runs the transfers of the paths to their end; the report lines by file.
    QMap<QString, QString> Upload(QStringList const& paths, bool withMessage = true) {
        QMap<QString, QString> ended;
        QObject::connect(
            &uploads, &FacebookUploads::TransferEnded,
            [&](QString const& path, QString const& lines) { ended.insert(path, lines); });
        uploads.SetTarget(kAddress, kToken, withMessage);
        for (QString const& path : paths) uploads.Enqueue(path, QStringLiteral("desc of ") + path);
        EXPECT_TRUE(WaitUntil([&] { return ended.size() == paths.size(); }, 30000));
        return ended;
    }

    StandInCurl curl;
    QTemporaryDir folder;
    FacebookUploads uploads;
};

TEST_F(FacebookUploadsTest, EightPhotosGoAtMostFourAtATimeEachOnce) {
    QStringList const paths = Photos(8);
    QMap<QString, QString> const ended = Upload(paths);
    EXPECT_EQ(ended.size(), paths.size());
    for (QString const& lines : ended) EXPECT_TRUE(lines.isEmpty()) << lines.toStdString();
    QList<int> const overlaps = curl.Overlaps();
    ASSERT_EQ(overlaps.size(), 8);
    EXPECT_LE(*std::max_element(overlaps.begin(), overlaps.end()), FacebookUploads::kMaxRunning);
    EXPECT_GT(*std::max_element(overlaps.begin(), overlaps.end()), 1);

    QSet<QString> sent;
    for (StandInCurl::Call const& call : curl.Calls()) {
        for (QString const& argument : call.arguments) {
            EXPECT_FALSE(argument.contains(u"secret")) << argument.toStdString();
        }
        EXPECT_EQ(call.input, "form-string = \"access_token=EAAB-secret\\\"token\\\\\"\n");
        QStringList const& a = call.arguments;
        ASSERT_EQ(a.size(), 10);
        EXPECT_EQ(a.mid(0, 5), QStringList({"-s", "-S", "--config", "-", "-F"}));
        ASSERT_TRUE(a[5].startsWith(u"source=@\"") && a[5].endsWith(u'"'));
        QString const path = a[5].mid(9).chopped(1);
        sent.insert(path);
        EXPECT_EQ(a[6], u"--form-string");
        EXPECT_EQ(a[7], QStringLiteral("message=desc of ") + path);
        EXPECT_EQ(a.mid(8), QStringList({"--url", kAddress.toString()}));
        EXPECT_FALSE(a.contains(u"-k"));
    }
    EXPECT_EQ(sent, QSet<QString>(paths.begin(), paths.end()));
    for (QString const& path : paths) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
}

TEST_F(FacebookUploadsTest, WithoutAutomaticTextNoMessageIsSent) {
    Upload(Photos(1), false);
    ASSERT_EQ(curl.Calls().size(), 1);
    EXPECT_FALSE(curl.Calls().first().arguments.contains(u"--form-string"));
}

TEST_F(FacebookUploadsTest, AFailedExitAndAServiceErrorWithExitZeroAreBothFailures) {
    QStringList const paths = Photos(3);
    curl.FailFor(QStringLiteral("photo 0"));
    curl.RefuseFor(QStringLiteral("photo 1"));
    QMap<QString, QString> const ended = Upload(paths);
    EXPECT_EQ(ended.value(paths[0]).toStdString(),
              "Failed to upload photo photo 0;type=x.jpg.\n\nServer said no\n");
    EXPECT_EQ(ended.value(paths[1]).toStdString(),
              "Failed to upload photo photo 1;type=x.jpg.\n\n"
              "{\"error\":{\"message\":\"Invalid OAuth access token.\"}}\n");
    EXPECT_TRUE(ended.value(paths[2]).isEmpty());
    for (QString const& path : paths) EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(FacebookUploadsTest, WhileHeldNothingStartsAndStopEndsEverythingAndRemovesTheFiles) {
    QStringList const paths = Photos(6);
    int ended = 0;
    QObject::connect(&uploads, &FacebookUploads::TransferEnded, [&] { ++ended; });
    uploads.SetHeld(true);
    for (QString const& path : paths) uploads.Enqueue(path, QString());
    EXPECT_EQ(uploads.Running(), 0);
    uploads.SetHeld(false);
    EXPECT_EQ(uploads.Running(), 4);
    EXPECT_EQ(uploads.Queued(), 2);
    uploads.Stop();
    EXPECT_EQ(uploads.Running(), 0);
    EXPECT_EQ(uploads.Queued(), 0);
    for (QString const& path : paths) EXPECT_FALSE(QFileInfo::exists(path));
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(ended, 0);
}

TEST(FacebookUploadsStartTest, AProgramThatCannotStartStillEndsItsTransfer) {
    QByteArray const oldPath = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toLocal8Bit());
    FacebookUploads uploads;
    QString lines;
    bool ended = false;
    QObject::connect(&uploads, &FacebookUploads::TransferEnded,
                     [&](QString const&, QString const& l) {
                         lines = l;
                         ended = true;
                     });
    uploads.Enqueue(empty.filePath(QStringLiteral("a.jpg")), QString());
    EXPECT_TRUE(WaitUntil([&] { return ended; }));
    qputenv("PATH", oldPath);
    EXPECT_TRUE(lines.startsWith(u"Failed to upload photo a.jpg.")) << lines.toStdString();
}

}  // namespace
}  // namespace velmo::test
