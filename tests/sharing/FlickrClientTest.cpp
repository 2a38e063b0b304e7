/*
 * Checks a client for Flickr's interface against a responder on this machine: how calls are signed
 * and sent, how photos are uploaded and how replies and failures are reported. The fixture points
 * the stored addresses at the responder before a test makes its client. A call returns an id at
 * once, and its result comes later through requestFinished, which the tests collect with a
 * QSignalSpy. The expected signatures are computed here from the secret followed by the names and
 * values in sorted order. The upload fixture adds a photo file and a reader for multipart bodies.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/ServiceReply.h"
#include "platform/TcpTraffic.h"
#include "sharing/FlickrMultipart.h"
#include "sharing/FlickrService.h"
#include "sharing/QtFlickr.h"
#include "support/LoopbackResponder.h"

namespace velmo::test {
namespace {

QString const kKey = QStringLiteral("0123456789abcdef0123456789abcdef");
QString const kSecret = QStringLiteral("fedcba9876543210");

// MD5 by OpenSSL, apart from the client's own hashing.
QString Md5(QByteArray const& bytes) {
    // The buffer has room for the largest digest OpenSSL knows; MD5 fills 16 bytes of it, which
    // size then tells. The result is 32 lower-case hexadecimal digits, the form the signatures are
    // compared in.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &size, EVP_md5(), nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<char*>(digest), int(size)).toHex());
}

QByteArray const kOkReply = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"ok\"></rsp>";

// The four arguments of requestFinished in their order. The id defaults to 0, while a client's
// first call gets 1, so an empty value cannot be taken for that call's result.
struct Finished {
    int id = 0;
    QtfResponse response;
    QtfError error;
    void* userData = nullptr;
};

class FlickrClientTest : public testing::Test {
protected:
    // Writes all four addresses, so that no kind of call can leave this machine, and sets a reply
    // that counts as success. Tests that need another answer replace the reply later.
    void SetUp() override {
        QSettings settings;
        settings.beginGroup(FLICKR_GROUP);
        settings.setValue(FLICKR_REST_ADDRESS_STR, responder.Address("/services/rest/").toString());
        settings.setValue(FLICKR_AUTHORIZATION_ADDRESS_STR,
                          responder.Address("/services/auth/").toString());
        settings.setValue(FLICKR_UPLOAD_ADDRESS_STR,
                          responder.Address("/services/upload/").toString());
        settings.setValue(FLICKR_REPLACE_ADDRESS_STR,
                          responder.Address("/services/replace/").toString());
        responder.SetReply({200, kOkReply});
    }
    // The settings outlast the test, and other tests check the defaults, so the whole group is
    // removed again.
    void TearDown() override { QSettings().remove(FLICKR_GROUP); }

    // Waits for the client's next finished call.
    static Finished Wait(QtFlickr& client, QSignalSpy& spy) {
        (void)client;
        // Generous: a reply of megabytes takes its time on a busy machine.
        EXPECT_TRUE(WaitUntil([&] { return !spy.isEmpty(); }, 120000));
        // The failed wait is already recorded. Returning here keeps takeFirst from being called on
        // an empty list.
        if (spy.isEmpty()) return {};
        // Taking the signal out of the spy lets the next Wait on the same spy see the following
        // call.
        QList<QVariant> const args = spy.takeFirst();
        return {args[0].toInt(), args[1].value<QtfResponse>(), args[2].value<QtfError>(),
                args[3].value<void*>()};
    }

    Finished Call(QtFlickr& client, QtfMethod const& method, bool get = true,
                  QtfRequest const& request = {}) {
        // The spy exists before the call is made, so a result that is signalled very early, such
        // as a refusal without any traffic, is still caught.
        QSignalSpy spy(&client, &QtFlickr::requestFinished);
        int const id = get ? client.get(method, request) : client.post(method, request);
        Finished const finished = Wait(client, spy);
        // Holds for refused calls too: they get an id and a signal like the others.
        EXPECT_EQ(finished.id, id);
        return finished;
    }

    // Keeps the names in the order they were sent, which is what the tests of the order rely on.
    static QStringList QueryNames(LoopbackResponder::Request const& request) {
        QStringList names;
        for (auto const& [name, value] : request.query.queryItems(QUrl::FullyDecoded))
            names << name;
        return names;
    }
    // Gives an empty string both for an empty value and for a missing name, so a test for absence
    // has to use hasQueryItem instead.
    static QString Value(LoopbackResponder::Request const& request, QString const& name) {
        return request.query.queryItemValue(name, QUrl::FullyDecoded);
    }

    LoopbackResponder responder;
};

TEST_F(FlickrClientTest, GetSignsTheSecretKeyAndMethodInNameOrder) {
    QtFlickr client(kKey, kSecret);
    int marker = 0;
    QSignalSpy spy(&client, &QtFlickr::requestFinished);
    // Ids count from 1. The pointer is handed back as it was given and serves the caller to
    // recognise its call.
    EXPECT_EQ(client.get({QStringLiteral("flickr.auth.getFrob")}, {}, &marker), 1);
    Finished const finished = Wait(client, spy);
    EXPECT_EQ(finished.error.code, 0);
    EXPECT_EQ(finished.error.message, QStringLiteral("No Errors"));
    EXPECT_EQ(finished.userData, &marker);

    ASSERT_EQ(responder.Requests().size(), 1);
    auto const& request = responder.Requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, QStringLiteral("/services/rest/"));
    // The signature comes last and is not part of the text it signs.
    EXPECT_EQ(QueryNames(request), (QStringList{"api_key", "method", "api_sig"}));
    // Names and values are joined without any separator, after the secret: fedcba9876543210, then
    // api_key and the key, then method and flickr.auth.getFrob.
    EXPECT_EQ(Value(request, "api_sig"),
              Md5((kSecret + "api_key" + kKey + "method" + "flickr.auth.getFrob").toLatin1()));
}

TEST_F(FlickrClientTest, ClientValuesOverrideArgumentsAndUpperCaseSortsFirst) {
    QtFlickr client(kKey, kSecret);
    client.setToken(QStringLiteral("tok-1"));
    // Three of these names are ones the client fills in itself. Its own method, key and token must
    // win, or an argument could change which call is made and for whom.
    QMap<QString, QString> const args{{"method", "evil"},
                                      {"api_key", "stolen"},
                                      {"alpha", "a+b&c=d e"},
                                      {"Zeta", "1"},
                                      {"auth_token", "other"}};
    Call(client, {QStringLiteral("flickr.photos.search"), args});
    auto const& request = responder.Requests().last();
    // Sorted by character code: Z is 90 and a is 97, so Zeta precedes alpha. A sort that ignores
    // case would put it last and give another signature.
    EXPECT_EQ(QueryNames(request),
              (QStringList{"Zeta", "alpha", "api_key", "auth_token", "method", "api_sig"}));
    EXPECT_EQ(Value(request, "method"), QStringLiteral("flickr.photos.search"));
    EXPECT_EQ(Value(request, "api_key"), kKey);
    EXPECT_EQ(Value(request, "auth_token"), QStringLiteral("tok-1"));
    EXPECT_EQ(Value(request, "alpha"), QStringLiteral("a+b&c=d e"));
    // The value of alpha is signed as plain text, "a+b&c=d e", and not in the percent-encoded form
    // it has in the address.
    EXPECT_EQ(Value(request, "api_sig"), Md5((kSecret + "Zeta1alphaa+b&c=d eapi_key" + kKey +
                                              "auth_tokentok-1methodflickr.photos.search")
                                                 .toLatin1()));

    // An empty token takes the parameter out altogether; it is not sent with an empty value.
    client.setToken(QString());
    Call(client, {QStringLiteral("flickr.photos.search")});
    EXPECT_FALSE(responder.Requests().last().query.hasQueryItem("auth_token"));
}

TEST_F(FlickrClientTest, PostCarriesTheSameParameterTextInItsBody) {
    QtFlickr client(kKey, kSecret);
    // The title holds a space and a plus sign, two characters that form encoding and address
    // encoding can treat differently, so a different encoding of the body would show.
    QtfMethod const method(QStringLiteral("flickr.photosets.create"),
                           {{"title", "Summer + sea"}, {"primary_photo_id", "42"}});
    Call(client, method, true);
    Call(client, method, false);
    ASSERT_EQ(responder.Requests().size(), 2);
    auto const& get = responder.Requests()[0];
    auto const& post = responder.Requests()[1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path, QStringLiteral("/services/rest/"));
    EXPECT_TRUE(post.rawQuery.isEmpty());
    // Compared byte for byte, signature included: the encoded text that a GET has in its address
    // is the whole body of a POST.
    EXPECT_EQ(post.body, get.rawQuery);
    EXPECT_EQ(post.headers.value("content-type"), "application/x-www-form-urlencoded");
}

// The service is signed in Latin-1: what Latin-1 cannot hold is signed as "?".
TEST_F(FlickrClientTest, NonAsciiValuesAreSignedAsLatin1) {
    QtFlickr client(kKey, kSecret);
    for (QString const& title : {QStringLiteral("caf\u00e9"), QStringLiteral("\u65e5\u672c")}) {
        Call(client, {QStringLiteral("m"), {{"title", title}}});
        auto const& request = responder.Requests().last();
        EXPECT_EQ(Value(request, "title"), title);
        QByteArray signedText = (kSecret + "api_key" + kKey + "methodm" + "title").toLatin1();
        signedText += title.toLatin1();
        EXPECT_EQ(Value(request, "api_sig"), Md5(signedText));
    }
    // Pins down the conversion that the expected text above rests on: one question mark for each
    // character that does not fit.
    EXPECT_EQ(QStringLiteral("\u65e5\u672c").toLatin1(), "??");
}

TEST_F(FlickrClientTest, AuthorizationAddressSignsInNameOrderButListsKeyPermsFrob) {
    QtFlickr client(kKey, kSecret);
    QUrl const address = client.authorizationUrl(QStringLiteral("frob-9"), QStringLiteral("write"));
    EXPECT_EQ(address.path(), QStringLiteral("/services/auth/"));
    // The signature covers api_key, frob and perms in sorted order, although the address below
    // lists perms before frob. Signing in the order of the address would give a different digest.
    QString const signature = Md5((kSecret + "api_key" + kKey + "frobfrob-9permswrite").toLatin1());
    EXPECT_EQ(address.query(), "api_key=" + kKey + "&perms=write&frob=frob-9&api_sig=" + signature);
}

class FlickrUploadTest : public FlickrClientTest {
protected:
    void SetUp() override {
        FlickrClientTest::SetUp();
        // The quotes in the name are there to show how the file name is escaped in the part's
        // header.
        photo.file = folder.filePath(QStringLiteral("Holiday \"best\".jpg"));
        QFile file(photo.file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(photoBytes);
    }

    // The parts of a multipart body, each with its head and content.
    static QList<QPair<QByteArray, QByteArray>> Parts(QByteArray const& body,
                                                      QByteArray const& boundary) {
        QList<QPair<QByteArray, QByteArray>> parts;
        // The closing line starts with the line break that ends the last part. Cutting the whole
        // of it off leaves the last part's content exact to the byte.
        QByteArray const end = "\r\n--" + boundary + "--\r\n\r\n";
        EXPECT_TRUE(body.endsWith(end));
        QByteArray const inner = body.left(body.size() - end.size());
        qsizetype at = 0;
        QByteArray const separator = "--" + boundary + "\r\n";
        while (at < inner.size()) {
            EXPECT_EQ(inner.mid(at, separator.size()), separator);
            at += separator.size();
            // A blank line ends the head, so the content begins four bytes after headEnd. It runs
            // up to the line break before the next separator, or to the end of the inner text for
            // the last part.
            qsizetype const headEnd = inner.indexOf("\r\n\r\n", at);
            qsizetype next = inner.indexOf("\r\n" + separator, headEnd);
            if (next < 0) next = inner.size();
            parts.append({inner.mid(at, headEnd - at), inner.mid(headEnd + 4, next - headEnd - 4)});
            // Skips only the line break, so the next round starts right at the separator and can
            // check it. After the last part this lies beyond the end and stops the loop.
            at = next + 2;
        }
        return parts;
    }

    QTemporaryDir folder;
    // The zero byte shows that the content is not cut off as a C string would be. For the same
    // reason the length is given: 4 bytes, 15 characters, the zero and 6 more make 26.
    QByteArray const photoBytes = QByteArray("\xff\xd8\xff\xe0 pretend photo \0 bytes", 26);
    QtfPhoto photo;
};

TEST_F(FlickrUploadTest, UploadSignsSortedFieldsAndSendsTheBaseNameAndBytes) {
    QtFlickr client(kKey, kSecret);
    client.setToken(QStringLiteral("tok"));
    photo.args = {{"title", "T"}, {"is_public", "1"}, {"api_key", "stolen"}};
    QSignalSpy spy(&client, &QtFlickr::requestFinished);
    // Uploads take their ids from the same count as other calls, so after this one the upload gets
    // 2.
    EXPECT_EQ(client.get({QStringLiteral("m")}, {}), 1);
    EXPECT_EQ(client.upload(photo, {{"photoid", ""}}), 2);
    Wait(client, spy);
    Wait(client, spy);
    ASSERT_EQ(responder.Requests().size(), 2);
    auto const& request = responder.Requests().last();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, QStringLiteral("/services/upload/"));
    EXPECT_EQ(request.headers.value("host"), responder.Address().authority().toLatin1());
    QByteArray const type = request.headers.value("content-type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary="));
    QByteArray const boundary = type.mid(type.indexOf('=') + 1);
    // Fifteen characters, each a digit from 1 to 9 or a letter from b to x. None of them needs
    // quoting in the header.
    EXPECT_TRUE(
        QRegularExpression("^[1-9b-x]{15}$").match(QString::fromLatin1(boundary)).hasMatch());

    auto const parts = Parts(request.body, boundary);
    // Four signed fields, the signature and the photo.
    ASSERT_EQ(parts.size(), 6);
    QStringList names;
    for (auto const& [head, content] : parts.first(5)) {
        names << QString::fromLatin1(head);
    }
    auto const field = [](char const* name) {
        return QStringLiteral("Content-Disposition: form-data; name=\"%1\"").arg(name);
    };
    // The fields are in sorted order and the signature follows them, with the photo after that.
    // The stolen api_key does not appear as a second field; the value check below shows the
    // client's own.
    EXPECT_EQ(names, (QStringList{field("api_key"), field("auth_token"), field("is_public"),
                                  field("title"), field("api_sig")}));
    EXPECT_EQ(parts[0].second, kKey.toLatin1());
    // Covers the four fields only. The photo's bytes and its file name are not signed.
    EXPECT_EQ(parts[4].second,
              Md5((kSecret + "api_key" + kKey + "auth_tokentokis_public1titleT").toLatin1()));
    // A plain quote would end the filename early, so each becomes %22.
    EXPECT_EQ(parts[5].first,
              "Content-Disposition: form-data; name=\"photo\"; "
              "filename=\"Holiday %22best%22.jpg\"\r\nContent-Type: image/jpeg");
    EXPECT_EQ(parts[5].second, photoBytes);
    // Only the base name may go out, since the folder would tell the service about the user's
    // files.
    EXPECT_FALSE(request.body.contains(folder.path().toLatin1()));
}

TEST_F(FlickrUploadTest, ReplacementGoesToReplaceAndSignsThePhotoId) {
    QtFlickr client(kKey, kSecret);
    // A photo id is what turns an upload into a replacement: it selects the other address and adds
    // a signed photo_id field.
    photo.photoId = QStringLiteral("777");
    QSignalSpy spy(&client, &QtFlickr::requestFinished);
    client.upload(photo, {});
    Wait(client, spy);
    ASSERT_EQ(responder.Requests().size(), 1);
    auto const& request = responder.Requests()[0];
    EXPECT_EQ(request.path, QStringLiteral("/services/replace/"));
    QByteArray const type = request.headers.value("content-type");
    auto const parts = Parts(request.body, type.mid(type.indexOf('=') + 1));
    // The key, the photo id, the signature and the photo. No token was set, so there is no
    // auth_token part.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_TRUE(parts[1].first.endsWith("name=\"photo_id\""));
    EXPECT_EQ(parts[2].second, Md5((kSecret + "api_key" + kKey + "photo_id777").toLatin1()));
}

TEST_F(FlickrUploadTest, UnreadablePhotoFailsWithoutSending) {
    QtFlickr client(kKey, kSecret);
    photo.file = folder.filePath(QStringLiteral("missing.jpg"));
    QSignalSpy spy(&client, &QtFlickr::requestFinished);
    // The call still returns an id, and the failure comes through the signal like any other, with
    // the file named in its message.
    int const id = client.upload(photo, {});
    Finished const finished = Wait(client, spy);
    EXPECT_EQ(finished.id, id);
    EXPECT_EQ(finished.error.code, QtfError::UnreadablePhoto);
    EXPECT_TRUE(finished.error.message.contains(QStringLiteral("missing.jpg")));
    EXPECT_TRUE(responder.Requests().isEmpty());
}

// A GET call, a POST call and an upload, each of which must fail with the
// message.
void ExpectEveryKindOfCallToFail(QtFlickr& client, QtfPhoto const& photo,
                                 std::string const& message) {
    // One spy collects all three calls, which are started without waiting in between. The ids are
    // not compared, so they may finish in any order.
    QSignalSpy spy(&client, &QtFlickr::requestFinished);
    client.get({QStringLiteral("m")}, {});
    client.post({QStringLiteral("m")}, {});
    client.upload(photo, {{"photoid", ""}});
    for (int call = 0; call < 3; ++call) {
        // A failed assertion leaves only this function, not the test that called it, so the caller
        // goes on with its next case.
        ASSERT_TRUE(WaitUntil([&] { return !spy.isEmpty(); })) << message;
        QList<QVariant> const finished = spy.takeFirst();
        QtfError const error = finished[2].value<QtfError>();
        EXPECT_EQ(error.code, QtfError::NetworkError) << message;
        EXPECT_EQ(error.message.toStdString(), message);
        // A failed call must not pass on parts of an answer as well.
        EXPECT_TRUE(finished[1].value<QtfResponse>().isEmpty()) << message;
    }
}

// A redirection answers no call: the signed call and its token go to the
// configured address and nowhere else, whatever host, port or status.
TEST_F(FlickrUploadTest, RedirectionsAreNeverFollowed) {
    LoopbackResponder otherHost{LoopbackResponder::Certificate::None,
                                QHostAddress(QStringLiteral("127.0.0.2"))};
    LoopbackResponder otherPort;
    // Makes sure that the second responder really listens on the other loopback address; otherwise
    // it would differ by its port alone.
    ASSERT_EQ(otherHost.Address().host(), u"127.0.0.2");
    QtFlickr client(kKey, kSecret);
    client.setToken(QStringLiteral("secret-token"));
    // Clients that follow these differ by status: 303 asks for a GET, while 307 and 308 keep the
    // method and the body, which would carry the token along.
    int const statuses[] = {301, 302, 303, 307, 308};
    for (int const status : statuses) {
        for (LoopbackResponder const* target : {&otherHost, &otherPort}) {
            responder.SetReply(LoopbackResponder::Reply::Redirection(
                status, target->Address(QStringLiteral("/services/rest/"))));
            ExpectEveryKindOfCallToFail(
                client, photo,
                "The service sent the request on to another address (HTTP status " +
                    std::to_string(status) +
                    "); it was not followed, since requests go to the configured address only.");
        }
    }
    // Three calls for each of two targets and five statuses make 30. An exact count also shows
    // that no call was repeated.
    EXPECT_EQ(responder.Requests().size(), 3 * 2 * std::size(statuses));
    EXPECT_TRUE(otherHost.Requests().isEmpty());
    EXPECT_TRUE(otherPort.Requests().isEmpty());
}

// A server that takes the request and never answers, or answers a byte now
// and then, fails every kind of call once the stall limit has passed without
// progress.
TEST_F(FlickrUploadTest, ACallWithoutProgressFailsAfterTheStallLimit) {
    QtFlickr client(kKey, kSecret);
    client.setStallLimit(std::chrono::seconds(2));
    for (LoopbackResponder::Reply const& reply :
         {LoopbackResponder::Reply::Silence(), LoopbackResponder::Reply::Dribble()}) {
        responder.SetReply(reply);
        ExpectEveryKindOfCallToFail(
            client, photo,
            "The service made no progress for 2 seconds, so the request was given up.");
    }
}

// A reply that keeps moving is read whole, however long past the stall limit
// it takes.
TEST_F(FlickrUploadTest, AReplyThatKeepsMovingOutlastsTheStallLimit) {
    // White space after the root element is allowed in XML, so the padding makes the reply long
    // without making it malformed.
    LoopbackResponder::Reply reply{200, kOkReply + QByteArray(8000, ' ')};
    reply.trickle = 200;
    responder.SetReply(reply);
    QtFlickr client(kKey, kSecret);
    client.setStallLimit(std::chrono::seconds(3));
    QSignalSpy spy(&client, &QtFlickr::requestFinished);
    client.get({QStringLiteral("m")}, {});
    ASSERT_TRUE(WaitUntil([&] { return !spy.isEmpty(); }));
    EXPECT_EQ(spy.first()[2].value<QtfError>().code, QtfError::NoError)
        << spy.first()[2].value<QtfError>().message.toStdString();
}

// An upload that the line takes slowly is not one that stalls, though the
// send buffer took all of it at once and the client's own count stands
// still while the line drains it.
TEST_F(FlickrUploadTest, AnUploadThatMovesAtLineSpeedOutlastsTheStallLimit) {
    if (!platform::CanCountTcpTraffic()) GTEST_SKIP() << "the kernel cannot tell what lines carry";
    QFile file(photo.file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Opening for writing has emptied the file that SetUp made, so only the large content remains.
    file.write(QByteArray(kSlowUploadBytes, 'p'));
    // The file object lives until the end of the test, so without this some bytes could still sit
    // in its buffer when the client reads the photo.
    file.close();
    responder.SetReadPace(kSlowLinePace);
    QtFlickr client(kKey, kSecret);
    client.setStallLimit(std::chrono::seconds(2));
    QSignalSpy spy(&client, &QtFlickr::requestFinished);
    client.upload(photo, {{"photoid", ""}});
    ASSERT_TRUE(WaitUntil([&] { return !spy.isEmpty(); }));
    QtfError const error = spy.first()[2].value<QtfError>();
    EXPECT_EQ(error.code, QtfError::NoError) << error.message.toStdString();
    ASSERT_EQ(responder.Requests().size(), 1);
    // The parts around the photo add to its size, so a complete body is larger than the photo
    // alone.
    EXPECT_GT(responder.Requests().first().body.size(), kSlowUploadBytes);
}

TEST(FlickrMultipartTest, BoundaryNeverOccursInTheContents) {
    // Two generators with the same seed draw the same values. The first tells which boundary would
    // be drawn, the content then contains it, and ChooseBoundary has to go on to another one.
    QRandomGenerator first(7);
    QByteArray const drawn = GenerateBoundary(first);
    QRandomGenerator again(7);
    QByteArray const chosen = ChooseBoundary(again, {"photo " + drawn + " bytes"});
    EXPECT_NE(chosen, drawn);
    EXPECT_EQ(chosen.size(), 15);
}

// Without credentials, or with an address that is not HTTPS and not this
// machine, nothing is sent and the caller hears why.
TEST_F(FlickrClientTest, UnconfiguredClientSendsNothing) {
    {
        // An empty key is enough to refuse everything: the client names a problem, gives no
        // authorization address and ends a call with NotConfigured.
        QtFlickr client(QString(), kSecret);
        EXPECT_FALSE(client.configurationProblem().isEmpty());
        EXPECT_TRUE(client.authorizationUrl(QStringLiteral("f")).isEmpty());
        Finished const finished = Call(client, {QStringLiteral("m")});
        EXPECT_EQ(finished.error.code, QtfError::NotConfigured);
    }
    // The same entry that SetUp wrote within the group, here by its full name. It is replaced
    // before the second client is made, and the credentials are now complete, so the address alone
    // is the cause of the refusal.
    QSettings().setValue(FLICKR_GROUP + "/" + FLICKR_REST_ADDRESS_STR,
                         QStringLiteral("http://example.com/services/rest/"));
    QtFlickr client(kKey, kSecret);
    Finished const finished = Call(client, {QStringLiteral("m")});
    EXPECT_EQ(finished.error.code, QtfError::NotConfigured);
    // Covers both clients of this test.
    EXPECT_TRUE(responder.Requests().isEmpty());
}

TEST(FlickrEndpointsTest, DefaultAddressesAreHttps) {
    // Runs without the fixture, so it clears the group itself in order to see the defaults and not
    // addresses stored earlier.
    QSettings().remove(FLICKR_GROUP);
    FlickrEndpoints const endpoints = FlickrEndpoints::FromSettings();
    for (QUrl const& address :
         {endpoints.rest, endpoints.authorization, endpoints.upload, endpoints.replace}) {
        EXPECT_EQ(address.scheme(), QStringLiteral("https"));
    }
    // Without stored settings there is no key and no secret, the state in which a client refuses
    // to send.
    EXPECT_TRUE(FlickrCredentials::FromSettings().apiKey.isEmpty());
    EXPECT_TRUE(FlickrCredentials::FromSettings().sharedSecret.isEmpty());
}

// The code is a plain number because it holds either the client's own codes or one from the
// service, such as 98. An empty message means that the text is not compared, though some text must
// still be there.
struct ReplyCase {
    char const* name;
    int status;
    QByteArray body;
    int code;
    QString message;
    bool chunked = false;
};

TEST_F(FlickrClientTest, RepliesGiveTheirCodes) {
    // A failure that gives the code 0, or none, becomes UnexplainedFailure, since 0 stands for
    // success. An error status counts even when the body says ok. The last two bodies are
    // well-formed and pass the bound by little more than the text around the filling; the chunked
    // one announces no length, so its size shows only while it is being read.
    QList<ReplyCase> const cases{
        {"ok", 200, kOkReply, 0, "No Errors"},
        {"service error", 200,
         "<rsp stat=\"fail\">\n<err code=\"98\" msg=\"Invalid auth token\" />\n</rsp>", 98,
         "Invalid auth token"},
        {"failure without error", 200, "<rsp stat=\"fail\"></rsp>", QtfError::UnexplainedFailure,
         ""},
        {"failure with code 0", 200, "<rsp stat=\"fail\"><err code=\"0\" msg=\"odd\"/></rsp>",
         QtfError::UnexplainedFailure, "odd"},
        {"wrong root", 200, "<html stat=\"ok\"></html>", 1002, "The file is not an RSP file."},
        {"empty body", 200, "", 1002, ""},
        {"malformed", 200, "<rsp stat=\"ok\"><a></rsp>", 1002, ""},
        {"http error", 500, kOkReply, 1001,
         "The service answered with HTTP status 500 (Internal Server Error)."},
        // A well-formed answer is still refused unread beyond the bound.
        {"reply over the bound", 200,
         kOkReply + "<!--" + QByteArray(kMaximumReplyBytes, 'x') + "-->", 1001,
         TooLargeReplyText()},
        {"reply over the bound in chunks", 200,
         kOkReply + "<!--" + QByteArray(kMaximumReplyBytes, 'x') + "-->", 1001, TooLargeReplyText(),
         true},
    };
    QtFlickr client(kKey, kSecret);
    for (ReplyCase const& c : cases) {
        LoopbackResponder::Reply reply{c.status, c.body};
        reply.chunked = c.chunked;
        responder.SetReply(reply);
        Finished const finished = Call(client, {QStringLiteral("m")});
        EXPECT_EQ(finished.error.code, c.code) << c.name;
        EXPECT_FALSE(finished.error.message.isEmpty()) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(finished.error.message, c.message) << c.name;
        }
        if (c.code != 0) {
            // The caller gets either a response or an error, not both.
            EXPECT_TRUE(finished.response.isEmpty()) << c.name;
        }
    }
}

TEST_F(FlickrClientTest, RepeatedElementsComeLastReadFirstWithRequestedAttributes) {
    responder.SetReply(
        {200,
         "<rsp stat=\"ok\">\n<photosets>\n<photoset id=\"1\" x=\"a\"/>\n<photoset id=\"2\"/>\n"
         "<photoset id=\"3\"/>\n</photosets>\n<user username=\"ann\" />\n</rsp>"});
    QtFlickr client(kKey, kSecret);
    // Attributes are asked for by element, several of them separated by commas.
    Finished const finished = Call(client, {QStringLiteral("m")}, true,
                                   {{"photoset", "id"}, {"user", "username,fullname"}});
    QStringList ids;
    for (QtfTag const& tag : finished.response.values(QStringLiteral("photoset"))) {
        ids << tag.attrs.value(QStringLiteral("id"));
        // The first photoset also has an attribute x, which was not requested and must not turn
        // up.
        EXPECT_EQ(tag.attrs.keys(), QStringList{"id"});
    }
    // The reply lists 1, 2, 3. Callers that show the sets in the service's order have to reverse
    // the list.
    EXPECT_EQ(ids, (QStringList{"3", "2", "1"}));
    QtfTag const user = finished.response.value(QStringLiteral("user"));
    EXPECT_EQ(user.attrs.value(QStringLiteral("username")), QStringLiteral("ann"));
    // A requested attribute that the element lacks is still entered, with an empty value. Its
    // presence in the map therefore does not prove that the service sent it.
    ASSERT_TRUE(user.attrs.contains(QStringLiteral("fullname")));
    EXPECT_TRUE(user.attrs.value(QStringLiteral("fullname")).isEmpty());
}

// Only the one token after a requested start tag is looked at: in compact XML
// a requested element directly inside another requested one is lost, while
// the same reply laid out with line breaks keeps it.
TEST_F(FlickrClientTest, CompactReplyHidesAnElementRightAfterARequestedStartTag) {
    QtFlickr client(kKey, kSecret);
    QtfRequest const request{{"auth", ""}, {"token", ""}, {"perms", ""}};
    responder.SetReply({200,
                        "<rsp stat=\"ok\"><auth><token>T-1</token><perms>write</perms>"
                        "</auth></rsp>"});
    Finished compact = Call(client, {QStringLiteral("m")}, true, request);
    // The one token read after the start of auth is the start tag of token, which is thereby used
    // up and not seen as an element. The reading goes on behind it, so perms is found.
    EXPECT_FALSE(compact.response.contains(QStringLiteral("token")));
    EXPECT_EQ(compact.response.value(QStringLiteral("perms")).value, QStringLiteral("write"));
    EXPECT_TRUE(compact.response.value(QStringLiteral("auth")).value.isEmpty());

    responder.SetReply({200,
                        "<rsp stat=\"ok\">\n<auth>\n<token>T-1</token>\n<perms>write</perms>\n"
                        "</auth>\n</rsp>"});
    Finished const laidOut = Call(client, {QStringLiteral("m")}, true, request);
    EXPECT_EQ(laidOut.response.value(QStringLiteral("token")).value, QStringLiteral("T-1"));
    // Here the token after the start of auth is the line break. It becomes the value of auth, and
    // the start tag that follows is met in the normal course.
    EXPECT_EQ(laidOut.response.value(QStringLiteral("auth")).value, QStringLiteral("\n"));
}

}  // namespace
}  // namespace velmo::test
