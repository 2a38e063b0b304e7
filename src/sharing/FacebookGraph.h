#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>

#include "platform/ServiceReply.h"
#include "sharing/FacebookService.h"

class QNetworkAccessManager;
class QNetworkReply;

struct FacebookAlbum {
    QString id;
    QString name;
};

// The answer to a token test.
struct FacebookTokenTest {
    enum Outcome {
        kAccepted,      // the token names a user
        kRefused,       // the service answered but did not accept it
        kUnknownError,  // the service refused the request without saying why
        kNetworkError,  // no answer, or a failure of the service's own
    };
    Outcome outcome = kNetworkError;
    QString name;
    QString userId;
    // Why it was refused or failed: the service's reason, that the reply was
    // not JSON, or what ended the request.
    QString reason;
};

// The Graph calls of the upload dialog: token test, album list and album
// creation. Every reply answers the request that asked for it, whatever
// order the replies arrive in. Requests go only to an HTTPS address whose
// certificate verifies (or to this machine); none is sent without a usable
// service setting, and a redirection to another address is never followed.
class FacebookGraph : public QObject {
    Q_OBJECT

public:
    FacebookGraph(FacebookService service, QObject* parent);

    void TestToken(QString const& token);
    void ListAlbums(QString const& token);
    void CreateAlbum(QString const& token, QString const& name);
    // How long a later request may go without progress before it fails.
    void SetStallLimit(std::chrono::seconds limit) { stallLimit = limit; }
    // Drops every outstanding request; none of them reports.
    void AbortAll();

    // Why nothing was sent: the service's settings give no usable address.
    static QString UnusableAddressText();

signals:
    void TokenTested(FacebookTokenTest const& result);
    // ok is false when the list did not arrive or could not be read.
    void AlbumsListed(QList<FacebookAlbum> const& albums, bool ok);
    // albumId is empty when the album could not be created; failure then
    // says why.
    void AlbumCreated(QString const& albumId, QString const& failure);

private:
    // The reply, or none when the address may not be used.
    QNetworkReply* Send(QUrl const& address, bool post);

    FacebookService service;
    QNetworkAccessManager* network;
    std::chrono::seconds stallLimit = kServiceStallLimit;
};

// The readers of the replies' texts.
FacebookTokenTest ReadTokenTestReply(QString const& text);
// A token test the service answered with a refusal status (such as 400 or
// 401 for a token it no longer accepts): refused with the service's reason,
// or refused without one.
FacebookTokenTest ReadTokenRefusal(QString const& text);
bool ReadAlbumListReply(QString const& text, QList<FacebookAlbum>& albums);
QString ReadAlbumCreationReply(QString const& text);
// A reply body as text, up to its first zero byte.
QString ReplyText(QByteArray const& body);
