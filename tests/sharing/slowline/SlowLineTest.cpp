#include <gtest/gtest.h>
#include <sched.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "platform/ServiceReply.h"
#include "platform/TcpTraffic.h"
#include "sharing/FacebookGraph.h"
#include "sharing/FacebookUploads.h"
#include "sharing/FlickrService.h"
#include "sharing/QtFlickr.h"
#include "support/LoopbackResponder.h"

// Uploads over a line as slow as a poor mobile uplink, 16 kbit/s: the
// loopback of a network namespace of the test's own, where the bytes sent to
// the test's server pass a token bucket (its answers and acknowledgements go
// unhindered). Each test is a process of its own, so each has its own line.
//
// By default a short run for every test run: photos of 40 KB, which take
// about 25 seconds, against a stall limit of 10 seconds. The figures of real
// photos take minutes: VELMO_SLOW_LINE_SIZES (bytes, comma-separated) and
// VELMO_SLOW_LINE_STALL_LIMIT (seconds) set them, for example 307200,1048576
// and 60.

namespace velmo::test {
namespace {

QString const kKey = QStringLiteral("0123456789abcdef0123456789abcdef");
QString const kSecret = QStringLiteral("fedcba9876543210");
char const kRate[] = "16kbit";

QList<qsizetype> PhotoSizes() {
    QList<qsizetype> sizes;
    for (QString const& size : qEnvironmentVariable("VELMO_SLOW_LINE_SIZES").split(u',')) {
        if (size.toLongLong() > 0) sizes << size.toLongLong();
    }
    return sizes.isEmpty() ? QList<qsizetype>{40 * 1024} : sizes;
}

std::chrono::seconds StallLimit() {
    int const seconds = qEnvironmentVariableIntValue("VELMO_SLOW_LINE_STALL_LIMIT");
    return std::chrono::seconds(seconds > 0 ? seconds : 10);
}

// Runs a command; empty when it succeeded, else what went wrong.
QString Run(QStringList command) {
    QProcess process;
    QString const program = command.takeFirst();
    process.start(program, command);
    if (!process.waitForFinished(20000)) return program + QStringLiteral(" did not run");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return program + ": " + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    }
    return QString();
}

// Moves this thread, and so every thread and program it starts later, into a
// network namespace of its own whose loopback has two classes: the slow one,
// through a token bucket, and the default one, unhindered. Empty when done,
// else why the tests cannot run here.
QString MakeSlowLoopback() {
    if (::unshare(CLONE_NEWNET) != 0) {
        return QStringLiteral("network namespaces are not permitted here (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    QStringList const addClass = {"tc", "class", "add", "dev", "lo", "parent", "1:", "classid"};
    QList<QStringList> const commands = {
        {"ip", "link", "set", "lo", "up", "mtu", "1500"},
        {"tc", "qdisc", "add", "dev", "lo", "root", "handle", "1:", "htb", "default", "2"},
        addClass + QStringList{"1:1", "htb", "rate", "10gbit"},
        addClass + QStringList{"1:2", "htb", "rate", "10gbit"},
        {"tc", "qdisc", "add", "dev", "lo", "parent", "1:1", "handle", "10:", "tbf", "rate", kRate,
         "burst", "1600", "latency", "10s"},
    };
    for (QStringList const& command : commands) {
        if (QString const failure = Run(command); !failure.isEmpty()) {
            return QStringLiteral("the slow line cannot be made: ") + failure;
        }
    }
    if (!platform::CanCountTcpTraffic()) {
        return QStringLiteral("the kernel cannot tell what lines carry here");
    }
    return QString();
}

// Sends what goes to the port through the slow band.
QString SlowDown(quint16 port) {
    return Run({"tc", "filter", "add", "dev", "lo", "parent", "1:", "protocol", "ip", "prio", "1",
                "u32", "match", "ip", "dport", QString::number(port), "0xffff", "flowid", "1:1"});
}

class SlowLineTest : public testing::Test {
protected:
    static void SetUpTestSuite() { whyNot = MakeSlowLoopback(); }

    void SetUp() override {
        if (!whyNot.isEmpty()) GTEST_SKIP() << whyNot.toStdString();
        QString const failure = SlowDown(responder.Address().port());
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        QSettings settings;
        settings.beginGroup(FLICKR_GROUP);
        settings.setValue(FLICKR_UPLOAD_ADDRESS_STR,
                          responder.Address("/services/upload/").toString());
    }
    void TearDown() override { QSettings().remove(FLICKR_GROUP); }

    QString Photo(qsizetype bytes) {
        QString const path = folder.filePath(QStringLiteral("photo-%1.jpg").arg(bytes));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'p'));
        return path;
    }

    // The Flickr client's upload of the photo: empty after a success, else
    // the error.
    QString UploadToFlickr(QString const& path) {
        QtFlickr client(kKey, kSecret);
        client.setStallLimit(StallLimit());
        QSignalSpy spy(&client, &QtFlickr::requestFinished);
        QtfPhoto photo;
        photo.file = path;
        client.upload(photo, {{"photoid", ""}});
        if (!WaitUntil([&] { return !spy.isEmpty(); }, kNoEnd)) return QStringLiteral("no end");
        QtfError const error = spy.first()[2].value<QtfError>();
        return error.code == QtfError::NoError ? QString() : error.message;
    }

    // The outside transfer program's upload of the photo: empty after a
    // success, else the report's line.
    QString UploadToFacebook(QString const& path) {
        FacebookUploads uploads;
        uploads.SetStallLimit(StallLimit());
        uploads.SetTarget(responder.Address(QStringLiteral("/77/photos")), QStringLiteral("t"),
                          false);
        QString report = QStringLiteral("no end");
        QObject::connect(&uploads, &FacebookUploads::TransferEnded,
                         [&](QString const&, QString const& lines) { report = lines; });
        uploads.Enqueue(path, QString());
        WaitUntil([&] { return report != u"no end"; }, kNoEnd);
        return report;
    }

    // The uploads of every photo size, each expected to go through.
    void UploadEverySize(std::function<QString(QString const&)> const& upload) {
        for (qsizetype const size : PhotoSizes()) {
            int const before = int(responder.Requests().size());
            QElapsedTimer clock;
            clock.start();
            QString const failure = upload(Photo(size));
            std::cout << "[ figures  ] " << size << " bytes at " << kRate << ", stall limit "
                      << StallLimit().count()
                      << " s: " << (failure.isEmpty() ? "through" : failure.toStdString())
                      << " after " << clock.elapsed() / 1000.0 << " s" << std::endl;
            EXPECT_TRUE(failure.isEmpty()) << size << ": " << failure.toStdString();
            ASSERT_EQ(responder.Requests().size(), before + 1);
            EXPECT_GT(responder.Requests().last().body.size(), size);
        }
    }

    // Over the slow line too, a service that never answers and one that
    // answers a byte a second are given up, and the user is told so between
    // before and after.
    void ExpectSilentAndTricklingServicesGivenUp(
        std::function<QString(QString const&)> const& upload, std::string const& before,
        std::string const& after) {
        std::string const stalled = StalledReplyText(StallLimit()).toStdString();
        for (LoopbackResponder::Reply const& reply :
             {LoopbackResponder::Reply::Silence(), LoopbackResponder::Reply::Drip()}) {
            responder.SetReply(reply);
            EXPECT_EQ(upload(Photo(2000)).toStdString(), before + stalled + after);
        }
    }

    // An upload of the photo never ends unnoticed: far beyond any run.
    static constexpr int kNoEnd = 3600 * 1000;
    static QString whyNot;
    LoopbackResponder responder;
    QTemporaryDir folder;
};

QString SlowLineTest::whyNot;

TEST_F(SlowLineTest, FlickrUploadsThatMoveAtLineSpeedGoThrough) {
    responder.SetReply({200, "<rsp stat=\"ok\"><photoid>1</photoid></rsp>"});
    UploadEverySize([this](QString const& path) { return UploadToFlickr(path); });
}

TEST_F(SlowLineTest, FacebookUploadsThatMoveAtLineSpeedGoThrough) {
    responder.SetReply({200, R"({"id":"1001"})", "application/json"});
    UploadEverySize([this](QString const& path) { return UploadToFacebook(path); });
}

TEST_F(SlowLineTest, SilentAndTricklingServicesAreGivenUpByTheFlickrClient) {
    ExpectSilentAndTricklingServicesGivenUp(
        [this](QString const& path) { return UploadToFlickr(path); }, "", "");
}

TEST_F(SlowLineTest, SilentAndTricklingServicesAreGivenUpByTheTransferProgram) {
    ExpectSilentAndTricklingServicesGivenUp(
        [this](QString const& path) { return UploadToFacebook(path); },
        "Failed to upload photo photo-2000.jpg. ", "\n");
}

// The sign-in's token test against a host that never completes the handshake,
// eight at once: each ends with a reason to show, whichever gives up first,
// the stall limit or the network layer's own time limit for connecting.
TEST_F(SlowLineTest, TokenTestsAgainstAHostThatNeverAnswersAllEndWithAReason) {
    UnansweredPort unanswered;
    ASSERT_TRUE(unanswered.IsValid());
    FacebookService const service{QStringLiteral("123456789012345"),
                                  unanswered.Address(QString(), true),
                                  QUrl(QStringLiteral("https://www.example.test")), QUrl()};
    std::vector<std::unique_ptr<FacebookGraph>> graphs;
    QList<FacebookTokenTest> results;
    QList<double> endedAfter;
    QElapsedTimer clock;
    clock.start();
    for (int run = 0; run < 8; ++run) {
        graphs.push_back(std::make_unique<FacebookGraph>(service, nullptr));
        graphs.back()->SetStallLimit(StallLimit());
        QObject::connect(graphs.back().get(), &FacebookGraph::TokenTested,
                         [&](FacebookTokenTest const& result) {
                             results << result;
                             endedAfter << clock.elapsed() / 1000.0;
                         });
        graphs.back()->TestToken(QStringLiteral("t"));
    }
    ASSERT_TRUE(WaitUntil([&] { return results.size() == 8; }, kNoEnd));
    int silent = 0;
    for (int run = 0; run < 8; ++run) {
        std::cout << "[ figures  ] token test ended after " << endedAfter[run] << " s: \""
                  << results[run].reason.toStdString() << '"' << std::endl;
        if (results[run].reason.isEmpty()) ++silent;
    }
    EXPECT_EQ(silent, 0);
}

}  // namespace
}  // namespace velmo::test
