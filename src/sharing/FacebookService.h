#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "framework/FilterParameters.h"

// The social network's settings, in the group of its upload dialog. The
// application id registered with the network is not ours to ship: it has no
// built-in value, and without it the dialog sends nothing.
inline QString const FACEBOOK_GROUP = QStringLiteral("Facebook");
inline QString const FACEBOOK_APP_ID_STR = QStringLiteral("Application ID");
inline QString const FACEBOOK_GRAPH_ADDRESS_STR = QStringLiteral("Graph Address");
inline QString const FACEBOOK_WEB_ADDRESS_STR = QStringLiteral("Web Address");
inline QString const FACEBOOK_COMMUNITY_ADDRESS_STR = QStringLiteral("Community Address");
inline QString const FACEBOOK_NAME_STR = QStringLiteral("name");
inline QString const FACEBOOK_PROCESS_SELECTION_STR = QStringLiteral("Process Selection");
inline QString const FACEBOOK_ALBUM_STR = QStringLiteral("Album");
inline QString const FACEBOOK_ADD_TAGS_STR = QStringLiteral("AddTags");
inline QString const FACEBOOK_RESIZE_INDEX_STR = QStringLiteral("resizeIndex");
// The secret store's key of the access token.
inline QString const FACEBOOK_TOKEN_SECRET = QStringLiteral("Facebook token");

// The addresses and the application id, as stored or else the network's own
// addresses.
struct FacebookService {
    QString appId;
    QUrl graph;
    QUrl web;
    QUrl community;
    static FacebookService FromSettings();

    // True when an id is set and every address is HTTPS (or on this machine).
    bool IsUsable() const;
    // What the user must fill in before the network can be reached, in the
    // user's words; empty when the service is usable.
    QString SetupText() const;

    // The sign-in page, asking for the token in the success address.
    QUrl AuthorizeAddress() const;
    // The sign-in page without its query: the caption of its progress.
    QString AuthorizeCaption() const;
    // Where the sign-in ends, in its HTTPS form.
    QString LoginSuccessAddress() const;

    QUrl TokenTestAddress(QString const& token) const;
    QUrl AlbumListAddress(QString const& token) const;
    QUrl AlbumCreationAddress(QString const& token, QString const& albumName) const;
    // The album's photos, or the user's own when no album is known.
    QUrl PhotoUploadAddress(QString const& albumId) const;
    QUrl PhotosPageAddress(QString const& userId) const;
};

// What an address the sign-in view reached means.
struct LoginRedirect {
    enum Kind {
        kElsewhere,  // not the success address: the sign-in goes on
        kToken,      // the success address with an access token
        kFailure,    // the success address without one (denied or failed)
    };
    Kind kind = kElsewhere;
    QString token;
    // The network's reason for a failure, when it gave one.
    QString reason;
};
LoginRedirect ReadLoginRedirect(QString const& address, QString const& loginSuccessAddress);

// The four lines that describe a rendered photo: its name without the last
// extension and the Film, Mood and Frame looks it was given.
QString PhotoDescription(QString const& sourcePath, FilterParametersMap const& parameters);

// True when width / height is at most 0.333 or at least 3.
bool IsTooSkinny(int width, int height);
