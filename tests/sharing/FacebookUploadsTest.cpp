#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>

#include "StandInCurl.h"
#include "platform/ServiceReply.h"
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
        EXPECT_TRUE(WaitUntil([&] { return ended.size() == paths.size(); }));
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
        ASSERT_EQ(a.size(), 17);
        // -q must come first for the program to skip the user's ~/.curlrc.
        EXPECT_EQ(a.mid(0, 6), QStringList({"-q", "-s", "-S", "--config", "-", "-F"}));
        ASSERT_TRUE(a[6].startsWith(u"source=@\"") && a[6].endsWith(u'"'));
        QString const path = a[6].mid(9).chopped(1);
        sent.insert(path);
        EXPECT_EQ(a[7], u"--form-string");
        EXPECT_EQ(a[8], QStringLiteral("message=desc of ") + path);
        // Sixty seconds of less than 16 bytes a second end a transfer; a slow
        // one goes on.
        EXPECT_EQ(a.mid(9), QStringList({"--connect-timeout", "60", "--speed-limit", "16",
                                         "--speed-time", "60", "--url", kAddress.toString()}));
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
              "Failed to upload photo photo 0;type=x.jpg.\n\nServer said no\n"
              "curl: (22) The requested URL returned error: 500\n");
    EXPECT_EQ(ended.value(paths[1]).toStdString(),
              "Failed to upload photo photo 1;type=x.jpg.\n\n"
              "{\"error\":{\"message\":\"Invalid OAuth access token.\"}}\n");
    EXPECT_TRUE(ended.value(paths[2]).isEmpty());
    for (QString const& path : paths) EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(FacebookUploadsTest, AnAnswerOverTheBoundIsRefusedUnread) {
    QStringList const paths = Photos(2);
    curl.FloodFor(QStringLiteral("photo 0"), kMaximumReplyBytes + 1);
    QMap<QString, QString> const ended = Upload(paths);
    EXPECT_EQ(ended.value(paths[0]),
              "Failed to upload photo photo 0;type=x.jpg. " + TooLargeReplyText() + '\n');
    EXPECT_TRUE(ended.value(paths[1]).isEmpty());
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

// The report holds the service's answer and the program's complaint, each
// when there is one.
TEST(FacebookTransferReportTest, TheAnswerAndTheProgramsComplaintAreReported) {
    struct Case {
        int exitCode;
        QByteArray output;
        QByteArray errors;
        char const* report;
    } const cases[] = {
        {7, "", "curl: (7) Failed to connect\n",
         "Failed to upload photo a.jpg.\n\ncurl: (7) Failed to connect\n"},
        {22, "Server said no", "", "Failed to upload photo a.jpg.\n\nServer said no\n"},
        {22, "", "", "Failed to upload photo a.jpg.\n\n\n"},
        {28, "", "curl: (28) Operation too slow.\n",
         "Failed to upload photo a.jpg. The service made no progress for 45 seconds, so the "
         "request was given up.\n"},
        {0, R"({"id":"1"})", "", ""},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(TransferErrorText(QStringLiteral("a.jpg"), c.exitCode, QProcess::NormalExit,
                                    c.output, c.errors, std::chrono::seconds(45)),
                  QString::fromLatin1(c.report))
            << c.exitCode;
    }
}

// The real transfer program against a service on this machine.
class FacebookUploadsThroughCurlTest : public testing::Test {
protected:
    QString Photo(QString const& name) {
        QString const path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(photoBytes);
        return path;
    }
    // Starts the transfer of the photo; its report once it has ended.
    QString Upload(QString const& path) {
        QString report;
        bool ended = false;
        QMetaObject::Connection const watching = QObject::connect(
            &uploads, &FacebookUploads::TransferEnded, [&](QString const&, QString const& lines) {
                report = lines;
                ended = true;
            });
        uploads.SetTarget(responder.Address(QStringLiteral("/77/photos")), kToken, false);
        uploads.Enqueue(path, QString());
        EXPECT_TRUE(WaitUntil([&] { return ended; }));
        QObject::disconnect(watching);
        return report;
    }

    QByteArray const photoBytes = "\xff\xd8 photo bytes";
    LoopbackResponder responder;
    QTemporaryDir folder;
    FacebookUploads uploads;
};

// The program opens the file by the path it is given: a line break in the
// photo's name must reach it whole.
TEST_F(FacebookUploadsThroughCurlTest, APhotoWhoseNameHoldsALineBreakIsSent) {
    responder.SetReply({200, R"({"id":"1001"})", "application/json"});
    QString const path = Photo(QStringLiteral("two\nlines;type=x.jpg"));
    EXPECT_EQ(Upload(path).toStdString(), "");
    ASSERT_EQ(responder.Requests().size(), 1);
    LoopbackResponder::Request const& request = responder.Requests().first();
    EXPECT_EQ(request.path, u"/77/photos");
    EXPECT_TRUE(request.body.contains(photoBytes));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A service that never answers, and one that answers a byte now and then.
TEST_F(FacebookUploadsThroughCurlTest, ATransferWithoutProgressFailsAfterTheStallLimit) {
    uploads.SetStallLimit(std::chrono::seconds(2));
    for (LoopbackResponder::Reply const& reply :
         {LoopbackResponder::Reply::Silence(), LoopbackResponder::Reply::Dribble()}) {
        responder.SetReply(reply);
        QString const path = Photo(QStringLiteral("a.jpg"));
        EXPECT_EQ(Upload(path).toStdString(),
                  "Failed to upload photo a.jpg. The service made no progress for 2 seconds, so "
                  "the request was given up.\n");
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

// Stop ends a transfer that waits for a silent service at once, with no report.
TEST_F(FacebookUploadsThroughCurlTest, StopEndsATransferThatWaitsForASilentService) {
    responder.SetReply(LoopbackResponder::Reply::Silence());
    int ended = 0;
    QObject::connect(&uploads, &FacebookUploads::TransferEnded, [&] { ++ended; });
    uploads.SetTarget(responder.Address(QStringLiteral("/77/photos")), kToken, false);
    QString const path = Photo(QStringLiteral("a.jpg"));
    uploads.Enqueue(path, QString());
    ASSERT_TRUE(responder.WaitForRequests(1));
    uploads.Stop();
    EXPECT_EQ(uploads.Running(), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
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
