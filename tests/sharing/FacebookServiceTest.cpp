/*
 * Checks the parts of the Facebook sharing that need no network: the addresses built from an
 * application id and base addresses, the reading of the address a sign-in ends at, and the small
 * rules for a photo's description and proportions. Most tests start from one fixed, usable service
 * and compare whole addresses, encoded where the encoding matters. The sign-in is covered from
 * both ends, since the success address sent out as the redirect target is the one that later
 * addresses are matched against. Only the first test touches stored settings.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QUrlQuery>

#include "framework/ParameterKey.h"
#include "sharing/FacebookService.h"

namespace velmo::test {
namespace {

// The graph and the website have different hosts, so an address built on the wrong base fails its
// comparison.
FacebookService Service() {
    return {QStringLiteral("123456789012345"), QUrl(QStringLiteral("https://graph.example.test")),
            QUrl(QStringLiteral("https://www.example.test")),
            QUrl(QStringLiteral("https://www.example.test/velmo"))};
}

TEST(FacebookServiceTest, AnEmptyApplicationIdOrAPlainAddressIsNotUsable) {
    // Clears what an earlier run may have stored, so that FromSettings has only its defaults to
    // give: no application id, but an https graph address.
    QSettings().remove(FACEBOOK_GROUP);
    FacebookService stored = FacebookService::FromSettings();
    EXPECT_TRUE(stored.appId.isEmpty());
    EXPECT_EQ(stored.graph.scheme(), u"https");
    EXPECT_FALSE(stored.IsUsable());

    FacebookService service = Service();
    EXPECT_TRUE(service.IsUsable());
    // Only the scheme differs from the service just found usable, so the refusal is due to plain
    // HTTP alone.
    service.graph = QUrl(QStringLiteral("http://graph.example.test"));
    EXPECT_FALSE(service.IsUsable());
}

TEST(FacebookServiceTest, TheSignInAddressAsksForATokenAtTheSuccessAddress) {
    FacebookService const service = Service();
    QUrl const address = service.AuthorizeAddress();
    // The query is cut off here and checked item by item below, which keeps a mismatch easy to
    // read.
    EXPECT_EQ(address.toString(QUrl::RemoveQuery), u"https://graph.example.test/oauth/authorize");
    QUrlQuery const query(address);
    QStringList names;
    for (auto const& item : query.queryItems()) names << item.first;
    // Compares order and number as well as names, so an added, missing or moved parameter fails.
    EXPECT_EQ(names, QStringList({"client_id", "redirect_uri", "type", "display", "scope"}));
    EXPECT_EQ(query.queryItemValue("client_id"), u"123456789012345");
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded),
              u"https://www.example.test/connect/login_success.html");
    EXPECT_EQ(query.queryItemValue("type"), u"user_agent");
    EXPECT_EQ(query.queryItemValue("display"), u"popup");
    EXPECT_EQ(query.queryItemValue("scope", QUrl::FullyDecoded),
              u"user_photos,publish_stream,offline_access");
    EXPECT_EQ(service.AuthorizeCaption(), u"https://graph.example.test/oauth/authorize");
}

TEST(FacebookServiceTest, EveryAddressTheSignInReachesIsReadAsTheTableSays) {
    QString const success = Service().LoginSuccessAddress();
    // The rows below spell this address out, so they would test nothing if it changed; hence the
    // assertion before the table.
    ASSERT_EQ(success, u"https://www.example.test/connect/login_success.html");
    struct Case {
        char const* address;
        LoginRedirect::Kind kind;
        char const* token;
        // Filled only from error_reason in the query: the user_denied row gives that value and not
        // the one of "error". A success page with neither token nor reason is still a failure,
        // with this left empty.
        char const* reason;
    } const cases[] = {
        {"https://www.example.test/login.php?next=x", LoginRedirect::kElsewhere, "", ""},
        {"https://graph.example.test/oauth/authorize?client_id=1", LoginRedirect::kElsewhere, "",
         ""},
        {"http://www.example.test/connect/login_success.html.evil.test/#access_token=T",
         LoginRedirect::kElsewhere, "", ""},
        {"http://www.example.test/connect/login_success.htmlx#access_token=T",
         LoginRedirect::kElsewhere, "", ""},
        {"http://evil.test/?http://www.example.test/connect/login_success.html#access_token=T",
         LoginRedirect::kElsewhere, "", ""},
        {"https://www.example.test/connect/login_success.htmlx#access_token=T",
         LoginRedirect::kElsewhere, "", ""},
        {"http://www.example.test/connect/login_success.html#access_token=AbC123&expires_in=0",
         LoginRedirect::kToken, "AbC123", ""},
        {"https://www.example.test/connect/login_success.html#access_token=AbC123",
         LoginRedirect::kToken, "AbC123", ""},
        {"http://www.example.test/connect/login_success.html?x=1#expires_in=0&access_token=Q",
         LoginRedirect::kToken, "Q", ""},
        {"http://www.example.test/connect/login_success.html#access_token=a&access_token=b",
         LoginRedirect::kToken, "b", ""},
        // A token holding an equals sign is not taken.
        {"http://www.example.test/connect/login_success.html#access_token=a=b",
         LoginRedirect::kFailure, "", ""},
        {"http://www.example.test/connect/"
         "login_success.html?error_reason=user_denied&error=access_denied",
         LoginRedirect::kFailure, "", "user_denied"},
        {"http://www.example.test/connect/login_success.html", LoginRedirect::kFailure, "", ""},
        {"http://www.example.test/connect/login_success.html#access_token=",
         LoginRedirect::kFailure, "", ""},
    };
    for (Case const& c : cases) {
        // The scheme may be http or https although the success address is https, but the rest has
        // to match from the start and end there or go on with a query or fragment. So
        // "login_success.htmlx" is elsewhere, and so is the address merely quoted in another one's
        // query. The token is read from the fragment at any position, and of two the last one
        // counts: "a" then "b" gives "b".
        LoginRedirect const redirect = ReadLoginRedirect(QString::fromLatin1(c.address), success);
        EXPECT_EQ(redirect.kind, c.kind) << c.address;
        EXPECT_EQ(redirect.token, QString::fromLatin1(c.token)) << c.address;
        EXPECT_EQ(redirect.reason, QString::fromLatin1(c.reason)) << c.address;
    }
}

TEST(FacebookServiceTest, QueryValuesArePercentEncodedSoANameAddsNoParameter) {
    FacebookService const service = Service();
    // Each special character would do harm if left raw: & begins a parameter, # a fragment, % an
    // escape, and + is widely read as a space in a query. So "to+k&en" has to become
    // "to%2Bk%26en".
    QUrl const creation = service.AlbumCreationAddress(QStringLiteral("to+k&en"),
                                                       QStringLiteral("Trip & more=x+y #1 100%"));
    EXPECT_EQ(creation.path(), u"/me/albums");
    QUrlQuery const query(creation);
    ASSERT_EQ(query.queryItems().size(), 2);
    // Compared in encoded form, because a decoded text would hide whether the escapes are there.
    QByteArray const encoded = creation.toEncoded();
    EXPECT_TRUE(encoded.endsWith(
        "?access_token=to%2Bk%26en&name=Trip%20%26%20more%3Dx%2By%20%231%20100%25"))
        << encoded.constData();
    EXPECT_EQ(service.TokenTestAddress("t").toEncoded(),
              "https://graph.example.test/me?access_token=t");
    EXPECT_EQ(service.AlbumListAddress("t").toEncoded(),
              "https://graph.example.test/me/albums?access_token=t");
    // Without an album id the upload goes to "me", the user's own photos.
    EXPECT_EQ(service.PhotoUploadAddress(QString()).toEncoded(),
              "https://graph.example.test/me/photos");
    // The id has to remain a single path segment. With raw slashes "12/../x" could collapse to
    // "x", and the question mark would begin a query.
    EXPECT_EQ(service.PhotoUploadAddress("12/../x?y").toEncoded(),
              "https://graph.example.test/12%2F..%2Fx%3Fy/photos");
}

TEST(FacebookServiceTest, ADescriptionNamesThePhotoAndItsLooks) {
    FilterParametersMap parameters;
    // Each look has a flag and a name, and the name counts only while the flag is true. Film is on
    // and gives "Sunny"; the mood's flag is false, so "Warm" is replaced by OFF; the frame has a
    // name but no flag at all, which also reads as OFF.
    parameters.map.insert("CBfi"_key, true);
    parameters.map.insert("PSfi"_key, QStringLiteral("Sunny"));
    parameters.map.insert("CBln"_key, false);
    parameters.map.insert("PSln"_key, QStringLiteral("Warm"));
    parameters.map.insert("PSfr"_key, QStringLiteral("Border"));
    // The folder and only the last extension are dropped, so "photo.final.jpg" keeps
    // "photo.final". The last line ends with a line break too.
    EXPECT_EQ(PhotoDescription(QStringLiteral("/photos/photo.final.jpg"), parameters),
              u"photo.final\nFilm: Sunny\nMood: OFF\nFrame: OFF\n");
}

TEST(FacebookServiceTest, TooSkinnyMeansAThirdOrLessOrThreeTimesOrMore) {
    // The ratio is the first argument divided by the second, and both limits are inclusive: 3000 /
    // 1000 is exactly 3 and counts, while 2999 / 1000 is 2.999 and does not.
    EXPECT_TRUE(IsTooSkinny(3000, 1000));
    EXPECT_FALSE(IsTooSkinny(1000, 3000));  // 0.3333 is above 0.333
    // 333 / 1000 meets the lower limit of 0.333 exactly. The limits are therefore not mirror
    // images: 3000 by 1000 is too skinny, 1000 by 3000 is not.
    EXPECT_TRUE(IsTooSkinny(333, 1000));
    EXPECT_FALSE(IsTooSkinny(2999, 1000));
}

}  // namespace
}  // namespace velmo::test
