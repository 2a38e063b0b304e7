/*
 * Turns the stored settings into the addresses used for sign-in, albums and uploads, and reads the
 * address the sign-in page ends on. FromSettings fills a plain value object, and the address
 * methods combine it with a token, album or user without sending anything. They do not test
 * whether the settings may be used, so IsUsable or SetupText has to be asked first.
 * LoginSuccessAddress joins the two ends of the sign-in: it goes out as redirect_uri, and
 * ReadLoginRedirect compares the reached address with the success address it is given.
 */
#include "sharing/FacebookService.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include "framework/ParameterKey.h"
#include "platform/ServiceAddress.h"
#include "sharing/ServiceSetup.h"

namespace {

// Letters, digits and - . _ ~ stay as they are; "a&b=c" becomes "a%26b%3Dc".
QByteArray Encoded(QString const& value) {
    return QUrl::toPercentEncoding(value);
}

// The address after the base: the path as given, every query value
// percent-encoded so that no value can add a parameter of its own.
QUrl Request(QUrl const& base, QString const& path,
             QList<std::pair<QString, QString>> const& query) {
    QByteArray text = base.toString(QUrl::StripTrailingSlash | QUrl::FullyEncoded).toLatin1();
    // The path is not encoded here, so a caller that puts a value into it must encode that value
    // first, as PhotoUploadAddress does.
    text += path.toUtf8();
    char separator = '?';
    for (auto const& [name, value] : query) {
        text += separator + Encoded(name) + '=' + Encoded(value);
        separator = '&';
    }
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

}  // namespace

FacebookService FacebookService::FromSettings() {
    QSettings settings;
    settings.beginGroup(FACEBOOK_GROUP);
    auto const address = [](QString const& key, char const* defaultAddress) {
        return ServiceAddressSetting(FACEBOOK_GROUP, key, QString::fromLatin1(defaultAddress));
    };
    // Filled by position: the three addresses share a type, so swapping two of them would still
    // compile.
    return {settings.value(FACEBOOK_APP_ID_STR).toString().trimmed(),
            address(FACEBOOK_GRAPH_ADDRESS_STR, "https://graph.facebook.com"),
            address(FACEBOOK_WEB_ADDRESS_STR, "https://www.facebook.com"),
            address(FACEBOOK_COMMUNITY_ADDRESS_STR, "https://www.facebook.com/velmo")};
}

// SetupText repeats these three tests, so change both together. The community address is not
// tested in either.
bool FacebookService::IsUsable() const {
    return !appId.isEmpty() && IsAllowedServiceAddress(graph) && IsAllowedServiceAddress(web);
}

QString FacebookService::SetupText() const {
    QList<MissingSetting> missing;
    if (appId.isEmpty()) missing.append({FACEBOOK_APP_ID_STR, {}});
    if (!IsAllowedServiceAddress(graph))
        missing.append(InsecureAddress(FACEBOOK_GRAPH_ADDRESS_STR));
    if (!IsAllowedServiceAddress(web)) missing.append(InsecureAddress(FACEBOOK_WEB_ADDRESS_STR));
    return ServiceSetupText(QStringLiteral("Facebook"), FACEBOOK_GROUP, missing);
}

QUrl FacebookService::AuthorizeAddress() const {
    return Request(
        graph, QStringLiteral("/oauth/authorize"),
        {{QStringLiteral("client_id"), appId},
         {QStringLiteral("redirect_uri"), LoginSuccessAddress()},
         {QStringLiteral("type"), QStringLiteral("user_agent")},
         {QStringLiteral("display"), QStringLiteral("popup")},
         {QStringLiteral("scope"), QStringLiteral("user_photos,publish_stream,offline_access")}});
}

QString FacebookService::AuthorizeCaption() const {
    return Request(graph, QStringLiteral("/oauth/authorize"), {}).toString();
}

QString FacebookService::LoginSuccessAddress() const {
    QUrl success = web;
    // The token travels in this address: only ever ask for it over TLS.
    success.setScheme(QStringLiteral("https"));
    success.setPath(QStringLiteral("/connect/login_success.html"));
    // A null string removes the query with its '?'; a leftover '?' would spoil the prefix match in
    // ReadLoginRedirect.
    success.setQuery(QString());
    success.setFragment(QString());
    return success.toString();
}

QUrl FacebookService::TokenTestAddress(QString const& token) const {
    return Request(graph, QStringLiteral("/me"), {{QStringLiteral("access_token"), token}});
}

QUrl FacebookService::AlbumListAddress(QString const& token) const {
    return Request(graph, QStringLiteral("/me/albums"), {{QStringLiteral("access_token"), token}});
}

QUrl FacebookService::AlbumCreationAddress(QString const& token, QString const& albumName) const {
    return Request(graph, QStringLiteral("/me/albums"),
                   {{QStringLiteral("access_token"), token}, {QStringLiteral("name"), albumName}});
}

// The address becomes a command-line argument of curl, so it carries no token; CurlConfiguration
// passes that through standard input. Encoding keeps a slash in the id from adding a path segment:
// "1/2" gives /1%2F2/photos.
QUrl FacebookService::PhotoUploadAddress(QString const& albumId) const {
    QString const owner =
        albumId.isEmpty() ? QStringLiteral("me") : QString::fromLatin1(Encoded(albumId));
    return Request(graph, QStringLiteral("/%1/photos").arg(owner), {});
}

QUrl FacebookService::PhotosPageAddress(QString const& userId) const {
    QUrl page = web;
    page.setScheme(QStringLiteral("https"));
    return Request(page, QStringLiteral("/photos.php"), {{QStringLiteral("id"), userId}});
}

LoginRedirect ReadLoginRedirect(QString const& address, QString const& loginSuccessAddress) {
    // The success address is taken in either scheme.
    QString secureForm = loginSuccessAddress;
    QString plainForm = loginSuccessAddress;
    if (secureForm.startsWith(u"http:")) secureForm.insert(4, u's');
    if (plainForm.startsWith(u"https:")) plainForm.remove(4, 1);
    LoginRedirect redirect;
    // Every string starts with an empty one, so without this test an empty success address would
    // match any page.
    if (loginSuccessAddress.isEmpty() ||
        (!address.startsWith(plainForm) && !address.startsWith(secureForm))) {
        return redirect;
    }
    // The path must end where the success address ends, so a longer path
    // that merely begins like it is not taken for it.
    qsizetype const end = address.startsWith(plainForm) ? plainForm.size() : secureForm.size();
    if (end < address.size() && !QStringLiteral("?#").contains(address[end])) return redirect;

    // Splitting at all three marks finds the token in the query or the fragment. Values are
    // decoded only after the splits, so "access_token=a%26b" yields "a&b" whole.
    for (QString const& part : address.split(QRegularExpression(QStringLiteral("[?#&]")))) {
        QStringList const pieces = part.split(u'=');
        if (part.startsWith(u"access_token=")) {
            if (pieces.size() == 2)
                redirect.token = QUrl::fromPercentEncoding(pieces[1].toLatin1());
        } else if (part.startsWith(u"error_reason")) {
            if (pieces.size() == 2)
                redirect.reason = QUrl::fromPercentEncoding(pieces[1].toLatin1());
        }
    }
    // An empty "access_token=" counts as a failure too.
    redirect.kind = redirect.token.isEmpty() ? LoginRedirect::kFailure : LoginRedirect::kToken;
    return redirect;
}

QString PhotoDescription(QString const& sourcePath, FilterParametersMap const& parameters) {
    auto const line = [&](QString const& label, int on, int name) {
        bool const used = parameters.map.value(on).toBool();
        // Both values go in with one arg call, so a "%1" inside a look's name is not replaced. A
        // missing switch reads as false and gives "OFF".
        return QStringLiteral("%1: %2\n")
            .arg(label, used ? parameters.map.value(name).toString() : QStringLiteral("OFF"));
    };
    return QFileInfo(sourcePath).completeBaseName() + u'\n' +
           line(QStringLiteral("Film"), "CBfi"_key, "PSfi"_key) +
           line(QStringLiteral("Mood"), "CBln"_key, "PSln"_key) +
           line(QStringLiteral("Frame"), "CBfr"_key, "PSfr"_key);
}

// Sizes of zero or less are not skinny, which also avoids dividing by zero. The limits are not
// exact mirrors: 300x100 gives 3.0 and is skinny, 100x300 gives 0.3333 and is not.
bool IsTooSkinny(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    double const ratio = double(width) / double(height);
    return ratio <= 0.333 || ratio >= 3.0;
}
