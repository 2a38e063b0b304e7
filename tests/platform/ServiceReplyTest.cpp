#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSignalSpy>
#include <algorithm>

#include "platform/ReplySignals.h"
#include "platform/ServiceReply.h"
#include "support/LoopbackResponder.h"

namespace velmo::test {
namespace {

class ServiceReplyTest : public testing::Test {
protected:
    LoopbackResponder responder{LoopbackResponder::Certificate::Trusted};
    QNetworkAccessManager network;
};

TEST_F(ServiceReplyTest, TheReplysSignalsArePassedOnByOneObject) {
    responder.SetReply({200, QByteArray(3000, 'x'), "text/plain"});
    QNetworkRequest request(responder.Address());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    QNetworkReply* const reply = network.post(request, "body");
    ReplySignals* const events = ReplySignals::Of(reply);
    EXPECT_EQ(ReplySignals::Of(reply), events);
    QSignalSpy sent(events, &ReplySignals::UploadProgress);
    QSignalSpy received(events, &ReplySignals::DownloadProgress);
    QSignalSpy readable(events, &ReplySignals::ReadyRead);
    QSignalSpy finished(events, &ReplySignals::Finished);
    ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); }));
    auto const most = [](QSignalSpy const& spy) {
        qint64 bytes = 0;
        for (QList<QVariant> const& counted : spy) bytes = std::max(bytes, counted[0].toLongLong());
        return bytes;
    };
    EXPECT_EQ(most(sent), 4);
    EXPECT_EQ(most(received), 3000);
    EXPECT_FALSE(readable.isEmpty());
    EXPECT_EQ(reply->readAll(), QByteArray(3000, 'x'));
    QPointer<ReplySignals> const gone = events;
    delete reply;
    EXPECT_TRUE(gone.isNull());
}

// A reply ends on this thread while its network thread lets go of it, and
// Qt frees the reply's dropped connections on either thread: whatever follows
// the reply must be freed here. The thread sanitizer's build tells, now and
// then, as a request goes out before the last reply has gone.
TEST_F(ServiceReplyTest, RepliesWithinLimitsEndWhateverThreadLetsGoLast) {
    responder.SetReply({200, QByteArray(2000, 'x'), "text/plain"});
    for (int round = 0; round < 300; ++round) {
        QNetworkReply* const reply = network.get(QNetworkRequest(responder.Address()));
        KeepWithinServiceLimits(reply);
        ReplySignals* const events = ReplySignals::Of(reply);
        QObject::connect(events, &ReplySignals::Finished, reply, &QObject::deleteLater);
        QSignalSpy finished(events, &ReplySignals::Finished);
        // Some are given up on the way, which ends the network thread's part
        // first.
        if (round % 4 == 3) reply->abort();
        ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); })) << round;
    }
}

}  // namespace
}  // namespace velmo::test
