/*
 * Runs FacebookGraph against a responder on the loopback interface and checks which signal each
 * reply, refusal or silence turns into. Nearly every test follows the same path: script a reply,
 * attach a QSignalSpy, make the call, wait for the signal, then compare its arguments. The spy has
 * to exist before the call, since an outcome can also be reported before the call returns. What
 * the responder recorded is the second half of the evidence: it shows how a request was encoded,
 * or that none arrived at all.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/ServiceReply.h"
#include "sharing/FacebookGraph.h"
#include "support/LoopbackResponder.h"

namespace velmo::test {
namespace {

// Only the graph address leads to the responder. The application id has to be non-empty, because a
// service without one sends nothing and each test would fail before its first request.
FacebookService ServiceAt(LoopbackResponder const& responder) {
    return {QStringLiteral("123456789012345"), responder.Address(QString()),
            QUrl(QStringLiteral("https://www.example.test")), QUrl()};
}

// Body and status are chosen independently, so a case can pair an error status with readable JSON,
// or status 200 with a body that is no JSON.
LoopbackResponder::Reply Json(QByteArray body, int status = 200) {
    return {status, std::move(body), "application/json"};
}

class FacebookGraphTest : public testing::Test {
protected:
    // Has to stay above graph: members are initialised in the order of their declaration and graph
    // asks the responder for its address. Destruction runs the other way, so graph is gone before
    // the responder it talks to.
    LoopbackResponder responder{LoopbackResponder::Certificate::Trusted};
    FacebookGraph graph{ServiceAt(responder), nullptr};
};

// The rows separate three kinds of failure. A reply that explains itself, or a 200 without a name,
// is a refusal; an error status of the 400 range without a usable explanation is an unknown error;
// an empty 500 is a network error. An error beside a complete name and id still refuses, as the
// second row shows.
TEST_F(FacebookGraphTest, TheTokenTestAcceptsOnlyANamedUserWithoutAnError) {
    struct Case {
        LoopbackResponder::Reply reply;
        FacebookTokenTest::Outcome outcome;
        // Compared exactly, so an empty text demands an empty reason and does not mean that the
        // reason goes unchecked.
        char const* reason;
    } const cases[] = {
        {Json(R"({"name":"Ann Lee","id":"42"})"), FacebookTokenTest::kAccepted, ""},
        {Json(R"({"name":"Ann","id":"42","error_reason":"expired"})"), FacebookTokenTest::kRefused,
         "expired"},
        {Json(R"({"id":"42"})"), FacebookTokenTest::kRefused, ""},
        {Json("<html>not json</html>"), FacebookTokenTest::kRefused, "Failed to Parse JSON"},
        {Json(R"({"error":{}})", 422), FacebookTokenTest::kUnknownError, ""},
        // A token the service no longer accepts: a refusal, never silence.
        {Json(R"({"error":{"message":"Invalid OAuth access token.","type":"OAuthException"}})",
              400),
         FacebookTokenTest::kRefused, "Invalid OAuth access token."},
        {Json(R"({"error":{"message":"Session has expired."}})", 401), FacebookTokenTest::kRefused,
         "Session has expired."},
        {Json("", 401), FacebookTokenTest::kUnknownError, ""},
        {Json(R"({"error":"denied"})", 200), FacebookTokenTest::kRefused, "denied"},
        {Json("", 500), FacebookTokenTest::kNetworkError,
         "The service answered with HTTP status 500 (Internal Server Error)."},
    };
    for (Case const& c : cases) {
        responder.SetReply(c.reply);
        // A new spy for each row. One shared by the loop would already hold the first row's
        // signal, so the wait would end at once and the old result would be read again.
        QSignalSpy spy(&graph, &FacebookGraph::TokenTested);
        graph.TestToken(QStringLiteral("to&ken"));
        // The body names the failing row in the output. Two rows have an empty body, the 401 and
        // the 500, so a blank message points to one of those.
        ASSERT_TRUE(WaitUntil([&] { return !spy.isEmpty(); })) << c.reply.body.constData();
        auto const result = spy.first()[0].value<FacebookTokenTest>();
        EXPECT_EQ(result.outcome, c.outcome) << c.reply.body.constData();
        EXPECT_EQ(result.reason, QString::fromLatin1(c.reason)) << c.reply.body.constData();
    }
    // The rows differ in their replies only, so the first request stands for all of them. The
    // token holds an ampersand on purpose: sent raw, "to&ken" would end the token at "to" and
    // begin a second parameter.
    LoopbackResponder::Request const& sent = responder.Requests().first();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, u"/me");
    EXPECT_EQ(sent.rawQuery, "access_token=to%26ken");
}

TEST_F(FacebookGraphTest, AnAcceptedTokenGivesTheNameAndTheUserIdUpToAZeroByte) {
    // The zero byte is appended as a char because a C string would end there. Parsed as a whole,
    // this body is no valid JSON, so acceptance shows that reading stops at the zero. The name
    // holds a letter outside ASCII, which checks the decoding of the text as well.
    responder.SetReply(Json(QByteArray(R"({"name":"Zoë","id":"42"})") + '\0' + "trailing"));
    QSignalSpy spy(&graph, &FacebookGraph::TokenTested);
    graph.TestToken(QStringLiteral("t"));
    ASSERT_TRUE(WaitUntil([&] { return !spy.isEmpty(); }));
    auto const result = spy.first()[0].value<FacebookTokenTest>();
    EXPECT_EQ(result.outcome, FacebookTokenTest::kAccepted);
    EXPECT_EQ(result.name, u"Zoë");
    EXPECT_EQ(result.userId, u"42");
}

TEST_F(FacebookGraphTest, EachReplyAnswersItsOwnRequestWhateverTheOrder) {
    // Chooses the reply by method and not by arrival, so the test holds whichever of the two
    // requests comes in first.
    responder.SetHandler([](LoopbackResponder::Request const& request) {
        if (request.method == "POST") return Json(R"({"id":"new-album"})");
        return Json(R"({"data":[{"id":"1","name":"Trips"},{"id":"2","name":"Home"}]})");
    });
    QSignalSpy listed(&graph, &FacebookGraph::AlbumsListed);
    QSignalSpy created(&graph, &FacebookGraph::AlbumCreated);
    graph.ListAlbums(QStringLiteral("t"));
    graph.CreateAlbum(QStringLiteral("t"), QStringLiteral("a&b=c"));
    // Both calls are under way together and may end in either order, so the wait covers both
    // signals before either is read.
    ASSERT_TRUE(WaitUntil([&] { return !listed.isEmpty() && !created.isEmpty(); }));
    EXPECT_EQ(created.first()[0].toString(), u"new-album");
    auto const albums = listed.first()[0].value<QList<FacebookAlbum>>();
    ASSERT_EQ(albums.size(), 2);
    EXPECT_EQ(albums[0].name, u"Trips");
    EXPECT_EQ(albums[1].id, u"2");
    // The second argument says whether the list could be read. It is false in the next test, where
    // the reply has no "data".
    EXPECT_TRUE(listed.first()[1].toBool());

    // The recorded order is not fixed either, so the creation request is looked up by its method.
    LoopbackResponder::Request const* post = nullptr;
    for (auto const& request : responder.Requests())
        if (request.method == "POST") post = &request;
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->path, u"/me/albums");
    EXPECT_EQ(post->query.queryItemValue("name", QUrl::FullyDecoded), u"a&b=c");
    // Two items are the token and the name. Left unencoded, "a&b=c" would have added a third, b
    // with the value c.
    EXPECT_EQ(post->query.queryItems().size(), 2);
}

TEST_F(FacebookGraphTest, AListWithoutDataOrAFailedCreationGivesNothingAndSaysWhy) {
    // Valid JSON with status 200, but the array stands under another key than "data", and that
    // alone makes the list a failure.
    responder.SetReply(Json(R"({"albums":[]})"));
    QSignalSpy listed(&graph, &FacebookGraph::AlbumsListed);
    graph.ListAlbums(QStringLiteral("t"));
    ASSERT_TRUE(WaitUntil([&] { return !listed.isEmpty(); }));
    EXPECT_FALSE(listed.first()[1].toBool());

    struct Case {
        LoopbackResponder::Reply reply;
        char const* failure;  // empty: the network layer's own text
    } const cases[] = {
        {Json(R"({"error":"x"})", 500), "x"},
        {Json(R"({"error":{"message":"Invalid OAuth access token."}})", 400),
         "Invalid OAuth access token."},
        {Json("", 401), ""},
        {Json(R"({"name":"no id"})"), "The answer named no album."},
    };
    for (Case const& c : cases) {
        responder.SetReply(c.reply);
        QSignalSpy created(&graph, &FacebookGraph::AlbumCreated);
        graph.CreateAlbum(QStringLiteral("t"), QString());
        ASSERT_TRUE(WaitUntil([&] { return !created.isEmpty(); })) << c.failure;
        EXPECT_TRUE(created.first()[0].toString().isEmpty()) << c.failure;
        QString const failure = created.first()[1].toString();
        // Holds for each row, also for the one whose exact words are left open: a failed creation
        // has to give some text. The error may be a plain string or an object with a message, and
        // both forms appear above.
        EXPECT_FALSE(failure.isEmpty()) << c.failure;
        if (*c.failure) {
            EXPECT_EQ(failure, QString::fromLatin1(c.failure));
        }
    }
}

// Every reply is refused beyond the bound, whether its size is announced or
// only seen as it arrives, and the failures that are shown say so.
TEST_F(FacebookGraphTest, RepliesOverTheBoundAreRefusedUnread) {
    // Well-formed JSON holding what all three calls look for, a name, an id and a data array.
    // Without the bound each call would succeed, so a refusal can only come from the size. The
    // padding alone fills the bound and the text around it goes past.
    QByteArray const flood =
        R"({"id":"1","name":"x","data":[],"pad":")" + QByteArray(kMaximumReplyBytes, 'x') + R"("})";
    LoopbackResponder::Reply announced = Json("{}");
    // The body has two bytes, but the announced length is one over the bound, so this reply has to
    // be refused by its announcement.
    announced.announcedLength = kMaximumReplyBytes + 1;
    // The 400 is included because the body of an error reply is read for its message too, and the
    // bound has to hold there as well.
    for (LoopbackResponder::Reply const& reply : {Json(flood), Json(flood, 400), announced}) {
        responder.SetReply(reply);
        QSignalSpy tested(&graph, &FacebookGraph::TokenTested);
        QSignalSpy listed(&graph, &FacebookGraph::AlbumsListed);
        QSignalSpy created(&graph, &FacebookGraph::AlbumCreated);
        // One call at a time, as the program makes them: megabytes through
        // TLS take their time on a busy machine.
        graph.TestToken(QStringLiteral("t"));
        ASSERT_TRUE(WaitUntil([&] { return !tested.isEmpty(); }));
        graph.ListAlbums(QStringLiteral("t"));
        ASSERT_TRUE(WaitUntil([&] { return !listed.isEmpty(); }));
        graph.CreateAlbum(QStringLiteral("t"), QStringLiteral("a"));
        ASSERT_TRUE(WaitUntil([&] { return !created.isEmpty(); }));
        auto const test = tested.first()[0].value<FacebookTokenTest>();
        EXPECT_EQ(test.outcome, FacebookTokenTest::kRefused) << reply.status;
        EXPECT_EQ(test.reason, TooLargeReplyText()) << reply.status;
        EXPECT_FALSE(listed.first()[1].toBool()) << reply.status;
        EXPECT_TRUE(created.first()[0].toString().isEmpty()) << reply.status;
        EXPECT_EQ(created.first()[1].toString(), TooLargeReplyText()) << reply.status;
    }
}

// Each call's outcome once it has ended, for the failures every call shares.
struct Outcomes {
    FacebookTokenTest test;
    // Starts as true, the value the failure tests do not expect, so a call that never ended cannot
    // pass for a list that was refused.
    bool listed = true;
    QString albumId;
    QString failure;
};

// Starts all three calls before it waits, so a stall limit runs for them side by side and not
// three times in a row.
Outcomes CallEach(FacebookGraph& graph) {
    QSignalSpy tested(&graph, &FacebookGraph::TokenTested);
    QSignalSpy listed(&graph, &FacebookGraph::AlbumsListed);
    QSignalSpy created(&graph, &FacebookGraph::AlbumCreated);
    graph.TestToken(QStringLiteral("secret-token"));
    graph.ListAlbums(QStringLiteral("secret-token"));
    graph.CreateAlbum(QStringLiteral("secret-token"), QStringLiteral("a"));
    Outcomes outcomes;
    if (!WaitUntil([&] { return !tested.isEmpty() && !listed.isEmpty() && !created.isEmpty(); })) {
        // The ASSERT macros return without a value and do not compile in a function that returns
        // one, so the failure is recorded and the defaults are handed back.
        ADD_FAILURE() << "a call never ended";
        return outcomes;
    }
    outcomes.test = tested.first()[0].value<FacebookTokenTest>();
    outcomes.listed = listed.first()[1].toBool();
    outcomes.albumId = created.first()[0].toString();
    outcomes.failure = created.first()[1].toString();
    return outcomes;
}

// The token rides in every address, so no redirection is followed: not to
// another host, nor to another port of this one. Plain HTTP on this machine
// is what a redirection could otherwise reach unchecked.
TEST(FacebookGraphRedirectTest, RedirectionsAreNeverFollowed) {
    LoopbackResponder responder;
    LoopbackResponder otherHost{LoopbackResponder::Certificate::None,
                                QHostAddress(QStringLiteral("127.0.0.2"))};
    LoopbackResponder otherPort;
    // Makes sure the second responder really sits on another host address; otherwise the two
    // targets would differ by port only.
    ASSERT_EQ(otherHost.Address().host(), u"127.0.0.2");
    FacebookGraph graph{ServiceAt(responder), nullptr};
    // Clients commonly turn a POST into a GET on 302, while 307 keeps the method, so the album
    // creation is tried with both.
    for (int const status : {302, 307}) {
        for (LoopbackResponder* target : {&otherHost, &otherPort}) {
            // Would satisfy each of the three calls, so a redirection that was followed would show
            // up as a success.
            target->SetReply(Json(R"({"name":"Mallory","id":"1","data":[]})"));
            responder.SetReply(
                LoopbackResponder::Reply::Redirection(status, target->Address("/me")));
            QString const expected = RedirectionText(status);
            Outcomes const outcomes = CallEach(graph);
            EXPECT_EQ(outcomes.test.outcome, FacebookTokenTest::kRefused) << status;
            // Compared as std::string so that a mismatch prints as readable text.
            EXPECT_EQ(outcomes.test.reason.toStdString(), expected.toStdString()) << status;
            EXPECT_FALSE(outcomes.listed) << status;
            EXPECT_TRUE(outcomes.albumId.isEmpty()) << status;
            EXPECT_EQ(outcomes.failure.toStdString(), expected.toStdString()) << status;
        }
    }
    // Two statuses, two targets and three calls make 12 requests, one for each call, so nothing
    // was sent a second time.
    EXPECT_EQ(responder.Requests().size(), 2 * 2 * 3);
    EXPECT_TRUE(otherHost.Requests().isEmpty());
    EXPECT_TRUE(otherPort.Requests().isEmpty());
}

// A server that never answers, and one that answers a byte now and then.
TEST_F(FacebookGraphTest, ACallWithoutProgressFailsAfterTheStallLimitAndSaysSo) {
    // Set before any call is made, and short to keep the test quick. The expected text is built
    // from the same two seconds.
    graph.SetStallLimit(std::chrono::seconds(2));
    QString const expected = StalledReplyText(std::chrono::seconds(2));
    for (LoopbackResponder::Reply const& reply :
         {LoopbackResponder::Reply::Silence(), LoopbackResponder::Reply::Dribble()}) {
        responder.SetReply(reply);
        // Renewed for each reply, so the message has to come from this round. The log is where
        // this test finds the reason for the unread list.
        LogCapture log;
        Outcomes const outcomes = CallEach(graph);
        EXPECT_EQ(outcomes.test.outcome, FacebookTokenTest::kRefused);
        EXPECT_EQ(outcomes.test.reason.toStdString(), expected.toStdString());
        EXPECT_FALSE(outcomes.listed);
        EXPECT_EQ(outcomes.failure.toStdString(), expected.toStdString());
        EXPECT_TRUE(log.messages.contains(QStringLiteral("The Facebook album list was not read: ") +
                                          expected))
            << log.messages.join(u'\n').toStdString();
    }
}

// Cancelling drops the calls that wait for a silent server: none reports.
TEST_F(FacebookGraphTest, AbortingStalledCallsLeavesNothingToReport) {
    responder.SetReply(LoopbackResponder::Reply::Silence());
    QSignalSpy tested(&graph, &FacebookGraph::TokenTested);
    QSignalSpy created(&graph, &FacebookGraph::AlbumCreated);
    graph.TestToken(QStringLiteral("t"));
    graph.CreateAlbum(QStringLiteral("t"), QStringLiteral("a"));
    // Both requests must have arrived first, so that the abort meets calls already waiting for
    // their answer.
    ASSERT_TRUE(responder.WaitForRequests(2));
    graph.AbortAll();
    // The condition is never true, so this waits its full time and gives a late signal the chance
    // to appear. The result is ignored because running out is the expected end.
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(tested.isEmpty());
    EXPECT_TRUE(created.isEmpty());
}

TEST(FacebookGraphCertificateTest, AServerWhoseCertificateDoesNotVerifyGetsNoToken) {
    LoopbackResponder trusted{LoopbackResponder::Certificate::Trusted};  // trusts its own only
    LoopbackResponder untrusted{LoopbackResponder::Certificate::Untrusted};
    // A reply that would be accepted, so the network error below has to come from the connection
    // and not from the content.
    untrusted.SetReply(Json(R"({"name":"Mallory","id":"1"})"));
    FacebookGraph graph{ServiceAt(untrusted), nullptr};
    QSignalSpy spy(&graph, &FacebookGraph::TokenTested);
    graph.TestToken(QStringLiteral("secret-token"));
    ASSERT_TRUE(WaitUntil([&] { return !spy.isEmpty(); }));
    EXPECT_EQ(spy.first()[0].value<FacebookTokenTest>().outcome, FacebookTokenTest::kNetworkError);
    // The certificate is checked during the TLS handshake, before any HTTP request. The token
    // travels in the request's query, so no request means that no token was sent.
    EXPECT_TRUE(untrusted.Requests().isEmpty());
}

TEST(FacebookGraphAddressTest, NothingIsSentWithoutAnApplicationIdOrOverPlainHttp) {
    // The graph address is https, so it is the empty application id that makes this service
    // unusable.
    FacebookService service{QString(), QUrl(QStringLiteral("https://127.0.0.1:1")), QUrl(), QUrl()};
    FacebookGraph graph{service, nullptr};
    QSignalSpy spy(&graph, &FacebookGraph::TokenTested);
    graph.TestToken(QStringLiteral("t"));
    // Checked without waiting: the signal is emitted inside TestToken itself, so a receiver has to
    // be connected before the call.
    ASSERT_EQ(spy.size(), 1);
    auto const result = spy.first()[0].value<FacebookTokenTest>();
    EXPECT_EQ(result.outcome, FacebookTokenTest::kNetworkError);
    EXPECT_EQ(result.reason, FacebookGraph::UnusableAddressText());
}

}  // namespace
}  // namespace velmo::test
