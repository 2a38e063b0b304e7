#pragma once

#include <QString>
#include <QUrl>

// The photo service's settings, in the group of its upload dialog. The
// application's credentials are not ours to ship: they have no built-in
// value, and a client without them sends nothing.
inline QString const FLICKR_GROUP = QStringLiteral("Flickr");
inline QString const FLICKR_API_KEY_STR = QStringLiteral("API Key");
inline QString const FLICKR_SHARED_SECRET_STR = QStringLiteral("Shared Secret");
inline QString const FLICKR_GROUP_ID_STR = QStringLiteral("Group ID");
inline QString const FLICKR_REST_ADDRESS_STR = QStringLiteral("REST Address");
inline QString const FLICKR_AUTHORIZATION_ADDRESS_STR = QStringLiteral("Authorization Address");
inline QString const FLICKR_UPLOAD_ADDRESS_STR = QStringLiteral("Upload Address");
inline QString const FLICKR_REPLACE_ADDRESS_STR = QStringLiteral("Replace Address");

// The application's credentials and the maker's group, as stored.
struct FlickrCredentials {
    QString apiKey;
    QString sharedSecret;
    QString groupId;
    static FlickrCredentials FromSettings();
};

// The service's four addresses, as stored or else the service's own.
struct FlickrEndpoints {
    QUrl rest;
    QUrl authorization;
    QUrl upload;
    QUrl replace;
    static FlickrEndpoints FromSettings();
};

// What the user must fill in before the service can be reached (the
// application's key and secret, HTTPS addresses), in the user's words;
// empty when nothing is missing.
QString FlickrSetupText();
