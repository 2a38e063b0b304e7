/*
 * Checks how photos go out through the curl program: the arguments and input it gets, how many
 * transfers overlap, what a finished one reports and when the photo files are removed. One fixture
 * records the calls with StandInCurl, the other runs the real program against a responder on this
 * machine. In both, SetTarget comes first, Enqueue hands over a path, and TransferEnded brings the
 * path with its report, where an empty report means success. TransferErrorText and CurlArguments
 * are also tested directly, with no process behind them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>

#include "StandInCurl.h"
#include "platform/ServiceReply.h"
#include "platform/TcpTraffic.h"
#include "sharing/FacebookUploads.h"
#include "support/LoopbackResponder.h"

namespace velmo::test {
namespace {

// Holds a double quote and a backslash on purpose: both need escaping inside a quoted value of
// curl's configuration, so a token passed on unescaped would show up as a difference in the input.
QString const kToken = QStringLiteral("EAAB-secret\"token\\");
QUrl const kAddress(QStringLiteral("https://graph.example.test/77/photos"));

// Sixty seconds of less than 16 bytes a second end a transfer, and none that
// is only slow: the program's own limits serve only where the kernel cannot
// tell what the line carried.
QStringList const kProgramsOwnLimits = {"--connect-timeout", "60", "--speed-limit", "16",
                                        "--speed-time",      "60"};

// The arguments expected between the write-out format and --url: none where the kernel counts the
// traffic, otherwise the six of kProgramsOwnLimits. Comparing with this lets the same test pass on
// both kinds of machine.
QStringList WatchingTail() {
    return platform::CanCountTcpTraffic() ? QStringList() : kProgramsOwnLimits;
}

class FacebookUploadsTest : public testing::Test {
protected:
    // Each name contains ";type=", which curl's -F would read as a content type if the path were
    // not quoted. The file object closes at the end of each round, so the bytes are on disk before
    // a path is handed out.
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
        // Keyed by path, so the reports can be looked up whatever order the transfers end in. The
        // wait below counts keys: a second report for the same path would not stand in for a
        // missing one.
        QMap<QString, QString> ended;
        QObject::connect(
            &uploads, &FacebookUploads::TransferEnded,
            [&](QString const& path, QString const& lines) { ended.insert(path, lines); });
        // The target is set before the first Enqueue, since a transfer may start as soon as its
        // path is queued and needs the address and token by then.
        uploads.SetTarget(kAddress, kToken, withMessage);
        for (QString const& path : paths) uploads.Enqueue(path, QStringLiteral("desc of ") + path);
        EXPECT_TRUE(WaitUntil([&] { return ended.size() == paths.size(); }));
        return ended;
    }

    // Members are destroyed in reverse order, so uploads goes first, while the folder and the
    // recording program it works with still exist.
    StandInCurl curl;
    QTemporaryDir folder;
    FacebookUploads uploads;
};

TEST_F(FacebookUploadsTest, EightPhotosGoAtMostFourAtATimeEachOnce) {
    QStringList const paths = Photos(8);
    QMap<QString, QString> const ended = Upload(paths);
    EXPECT_EQ(ended.size(), paths.size());
    for (QString const& lines : ended) EXPECT_TRUE(lines.isEmpty()) << lines.toStdString();
    // One number for each call of the program. The highest must stay within kMaxRunning, and it
    // must also exceed 1, or a version that sends the photos strictly one after another would pass
    // too.
    QList<int> const overlaps = curl.Overlaps();
    ASSERT_EQ(overlaps.size(), 8);
    EXPECT_LE(*std::max_element(overlaps.begin(), overlaps.end()), FacebookUploads::kMaxRunning);
    EXPECT_GT(*std::max_element(overlaps.begin(), overlaps.end()), 1);

    QSet<QString> sent;
    for (StandInCurl::Call const& call : curl.Calls()) {
        for (QString const& argument : call.arguments) {
            // Arguments can be read by other users in the process list, so the token may not
            // appear in any of them; it travels on standard input instead.
            EXPECT_FALSE(argument.contains(u"secret")) << argument.toStdString();
        }
        // What "--config -" reads from standard input: one option line with the token in quotes.
        // The quote in kToken arrives as \" and its backslash as \\, which curl turns back into
        // the single characters.
        EXPECT_EQ(call.input, "form-string = \"access_token=EAAB-secret\\\"token\\\\\"\n");
        QStringList const& a = call.arguments;
        // Fourteen without the limits: six up to -F, the source, two for the message, three for
        // the output format and two for the address. With the program's own limits there are
        // twenty.
        ASSERT_EQ(a.size(), 14 + WatchingTail().size());
        // -q must come first for the program to skip the user's ~/.curlrc.
        EXPECT_EQ(a.mid(0, 6), QStringList({"-q", "-s", "-S", "--config", "-", "-F"}));
        ASSERT_TRUE(a[6].startsWith(u"source=@\"") && a[6].endsWith(u'"'));
        // The prefix source=@" is nine characters long, so mid(9) starts at the path and
        // chopped(1) drops the closing quote.
        QString const path = a[6].mid(9).chopped(1);
        sent.insert(path);
        // With --form-string curl takes the value literally, so a description that starts with @
        // or < is sent as text and not read as a file name.
        EXPECT_EQ(a[7], u"--form-string");
        EXPECT_EQ(a[8], QStringLiteral("message=desc of ") + path);
        // The backslash and the n reach curl as two characters, and curl itself writes the line
        // break. The status therefore stands on a last line of its own after the answer, the form
        // that the report cases further down use.
        EXPECT_EQ(a.mid(9, 3), QStringList({"--no-buffer", "--write-out", "\\n%{http_code}"}));
        EXPECT_EQ(a.mid(12), WatchingTail() + QStringList({"--url", kAddress.toString()}));
        // The -k option would switch off the check of the service's certificate.
        EXPECT_FALSE(a.contains(u"-k"));
    }
    // Eight calls were counted above, so eight different paths here mean that each photo went out
    // exactly once.
    EXPECT_EQ(sent, QSet<QString>(paths.begin(), paths.end()));
    for (QString const& path : paths) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
}

TEST_F(FacebookUploadsTest, WithoutAutomaticTextNoMessageIsSent) {
    // Enqueue still gets a description for the photo; the false given to SetTarget is what keeps
    // it out of the arguments.
    Upload(Photos(1), false);
    ASSERT_EQ(curl.Calls().size(), 1);
    EXPECT_FALSE(curl.Calls().first().arguments.contains(u"--form-string"));
}

TEST_F(FacebookUploadsTest, AFailedExitAndAServiceErrorWithExitZeroAreBothFailures) {
    QStringList const paths = Photos(3);
    // Photo 0 ends with exit code 22, photo 1 with exit code 0 and an error object as its answer,
    // and photo 2 succeeds. The exit code alone would therefore miss the second failure. The files
    // are gone in all three cases.
    curl.FailFor(QStringLiteral("photo 0"));
    curl.RefuseFor(QStringLiteral("photo 1"));
    QMap<QString, QString> const ended = Upload(paths);
    EXPECT_EQ(ended.value(paths[0]).toStdString(),
              "Failed to upload photo photo 0;type=x.jpg.\n\nServer said no\n"
              "The service answered with HTTP status 500.\n"
              "curl: (22) The requested URL returned error: 500\n");
    EXPECT_EQ(ended.value(paths[1]).toStdString(),
              "Failed to upload photo photo 1;type=x.jpg.\n\n"
              "{\"error\":{\"message\":\"Invalid OAuth access token.\"}}\n");
    EXPECT_TRUE(ended.value(paths[2]).isEmpty());
    for (QString const& path : paths) EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(FacebookUploadsTest, AnAnswerOverTheBoundIsRefusedUnread) {
    QStringList const paths = Photos(2);
    // One byte more than the bound is enough. The report then carries the fixed text in place of
    // the answer, and the other photo's transfer is not affected.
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
    // Held before anything is queued, so all six photos wait. Letting go starts four at once and
    // leaves two in the queue, which gives Stop both running and waiting transfers to clear.
    uploads.SetHeld(true);
    for (QString const& path : paths) uploads.Enqueue(path, QString());
    EXPECT_EQ(uploads.Running(), 0);
    uploads.SetHeld(false);
    EXPECT_EQ(uploads.Running(), 4);
    EXPECT_EQ(uploads.Queued(), 2);
    uploads.Stop();
    EXPECT_EQ(uploads.Running(), 0);
    EXPECT_EQ(uploads.Queued(), 0);
    // This covers the two photos that never started as well: Stop removes the files of the queue
    // too, not just those of running transfers.
    for (QString const& path : paths) EXPECT_FALSE(QFileInfo::exists(path));
    // The condition is never true, so this simply lets time pass. A signal that arrives late from
    // a stopped transfer would be counted before the check below.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(ended, 0);
}

// The report holds the service's answer, its refusing status and the
// program's complaint, each when there is one; a redirection is named by its
// status.
TEST(FacebookTransferReportTest, TheAnswerTheStatusAndTheProgramsComplaintAreReported) {
    // The output is the answer followed by a last line with the status. In the first case that is
    // "\n000", where curl got no response, and no status is reported. Exit code 28, curl's
    // timeout, gives the stall text with the 45 seconds passed in, and the program's own complaint
    // is left out. Output without a status line is taken whole as the answer.
    struct Case {
        int exitCode;
        QByteArray output;
        QByteArray errors;
        QString report;
    } const cases[] = {
        {7, "\n000", "curl: (7) Failed to connect\n",
         "Failed to upload photo a.jpg.\n\ncurl: (7) Failed to connect\n"},
        {22, "Server said no", "", "Failed to upload photo a.jpg.\n\nServer said no\n"},
        {22, "", "", "Failed to upload photo a.jpg.\n\n\n"},
        {28, "", "curl: (28) Operation too slow.\n",
         "Failed to upload photo a.jpg. The service made no progress for 45 seconds, so the "
         "request was given up.\n"},
        {0,
         R"({"error":"moved"})"
         "\n302",
         "", "Failed to upload photo a.jpg. " + RedirectionText(302) + '\n'},
        {0, "\n500", "",
         "Failed to upload photo a.jpg.\n\nThe service answered with HTTP status 500.\n"},
        {0,
         R"({"id":"1"})"
         "\n403",
         "",
         "Failed to upload photo a.jpg.\n\n{\"id\":\"1\"}\nThe service answered with HTTP status "
         "403.\n"},
        {0,
         R"({"id":"1"})"
         "\n200",
         "", ""},
        {0, R"({"id":"1"})", "", ""},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(TransferErrorText(QStringLiteral("a.jpg"), c.exitCode, QProcess::NormalExit,
                                    c.output, c.errors, std::chrono::seconds(45))
                      .toStdString(),
                  c.report.toStdString())
            << c.exitCode << ' ' << c.output.constData();
    }
}

// Where the kernel cannot tell what the line carried, the program's own
// limits end a transfer without progress.
TEST(FacebookTransferArgumentsTest, TheProgramsOwnLimitsServeOnlyWhereTheLineIsNotWatched) {
    QUrl const address(QStringLiteral("https://graph.example.test/me/photos"));
    for (bool const watched : {true, false}) {
        QStringList const arguments = CurlArguments(QStringLiteral("/tmp/a.jpg"), QString(), false,
                                                    address, std::chrono::seconds(60), watched);
        // Everything after the write-out format. If the format were missing, indexOf would give -1
        // and the whole list would be compared, so the test would fail rather than pass by
        // accident.
        QStringList const tail = arguments.mid(arguments.indexOf(u"\\n%{http_code}") + 1);
        EXPECT_EQ(tail, (watched ? QStringList() : kProgramsOwnLimits) +
                            QStringList({"--url", address.toString()}))
            << watched;
    }
}

// The real transfer program against a service on this machine.
class FacebookUploadsThroughCurlTest : public testing::Test {
protected:
    // Without bytes of its own the photo gets photoBytes. A transfer removes its file, so a test
    // that sends several photos has to call this again for each, even under the same name.
    QString Photo(QString const& name, QByteArray const& bytes = {}) {
        QString const path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.isEmpty() ? photoBytes : bytes);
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
        // An empty report means success and is also the starting value, so only this check tells a
        // transfer that went well from one that never ended.
        EXPECT_TRUE(WaitUntil([&] { return ended; }));
        // The handler refers to locals of this call, and a test may upload more than once. Left
        // connected, it would write to them after they are gone when the next transfer ends.
        QObject::disconnect(watching);
        return report;
    }

    // The responder and the folder are declared before uploads and so outlive it: a transfer still
    // running at the end of a test is dropped while both exist.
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
        // Written anew in each round, because the failed transfer before it has removed the file.
        QString const path = Photo(QStringLiteral("a.jpg"));
        EXPECT_EQ(Upload(path).toStdString(),
                  "Failed to upload photo a.jpg. The service made no progress for 2 seconds, so "
                  "the request was given up.\n");
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

// An upload that the line takes slowly goes on: the program's send buffer
// took it at once, so by the program's own measure nothing moves while the
// line drains it.
TEST_F(FacebookUploadsThroughCurlTest, AnUploadThatMovesAtLineSpeedOutlastsTheStallLimit) {
    if (!platform::CanCountTcpTraffic()) GTEST_SKIP() << "the kernel cannot tell what lines carry";
    responder.SetReadPace(kSlowLinePace);
    responder.SetReply({200, R"({"id":"1001"})", "application/json"});
    uploads.SetStallLimit(std::chrono::seconds(2));
    EXPECT_EQ(
        Upload(Photo(QStringLiteral("a.jpg"), QByteArray(kSlowUploadBytes, 'p'))).toStdString(),
        "");
    ASSERT_EQ(responder.Requests().size(), 1);
    // The form's own boundaries and headers come on top of the photo, so a body that arrived
    // complete is larger than the photo itself.
    EXPECT_GT(responder.Requests().first().body.size(), kSlowUploadBytes);
}

// The program follows no redirection: the report names the status, as the
// other clients' reports do, and the other address hears nothing.
TEST_F(FacebookUploadsThroughCurlTest, ARedirectionIsReportedWithItsStatus) {
    LoopbackResponder elsewhere;
    // Clients that follow a redirection commonly turn a POST into a GET on 302 but send the body
    // again on 307, so both kinds are tried.
    for (int const status : {302, 307}) {
        responder.SetReply(
            LoopbackResponder::Reply::Redirection(status, elsewhere.Address("/77/photos")));
        EXPECT_EQ(
            Upload(Photo(QStringLiteral("a.jpg"))).toStdString(),
            ("Failed to upload photo a.jpg. " + RedirectionText(status) + '\n').toStdString());
    }
    EXPECT_TRUE(elsewhere.Requests().isEmpty());
}

// Stop ends a transfer that waits for a silent service at once, with no report.
TEST_F(FacebookUploadsThroughCurlTest, StopEndsATransferThatWaitsForASilentService) {
    responder.SetReply(LoopbackResponder::Reply::Silence());
    int ended = 0;
    QObject::connect(&uploads, &FacebookUploads::TransferEnded, [&] { ++ended; });
    uploads.SetTarget(responder.Address(QStringLiteral("/77/photos")), kToken, false);
    QString const path = Photo(QStringLiteral("a.jpg"));
    uploads.Enqueue(path, QString());
    // Stop must meet a transfer that is really under way, so the request has to reach the
    // responder first.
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
    // With only an empty folder to search, the program cannot be found. QProcess emits no finished
    // signal when a program fails to start, so the end of the transfer has to be reported from the
    // error instead.
    qputenv("PATH", empty.path().toLocal8Bit());
    FacebookUploads uploads;
    QString lines;
    bool ended = false;
    // Connected before Enqueue, so that a failure reported while the transfer is being started is
    // not missed.
    QObject::connect(&uploads, &FacebookUploads::TransferEnded,
                     [&](QString const&, QString const& l) {
                         lines = l;
                         ended = true;
                     });
    uploads.Enqueue(empty.filePath(QStringLiteral("a.jpg")), QString());
    EXPECT_TRUE(WaitUntil([&] { return ended; }));
    // The environment belongs to the whole process, so it is put back before other tests look for
    // the program.
    qputenv("PATH", oldPath);
    EXPECT_TRUE(lines.startsWith(u"Failed to upload photo a.jpg.")) << lines.toStdString();
}

}  // namespace
}  // namespace velmo::test
