#include "sharing/FacebookGraph.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVariantMap>

#include "platform/ReplySignals.h"
#include "platform/ServiceAddress.h"
#include "platform/ServiceReply.h"
#include "sharing/JsonReader.h"

namespace {

// The reply's value as an object; false when it does not parse.
bool ReadObject(QString const& text, QVariantMap& object) {
    bool error = false;
    int pos = 0;
    QVariant const value = json::ParseValue(text, pos, error);
    if (error) return false;
    object = value.toMap();
    return true;
}

// The service's own words for a failure: its "error_reason", else the
// message of its "error" (an object with a "message", or a text).
QString ServiceReason(QVariantMap const& object) {
    if (object.contains(QStringLiteral("error_reason")))
        return object.value(QStringLiteral("error_reason")).toString();
    QVariant const error = object.value(QStringLiteral("error"));
    if (error.typeId() == QMetaType::QVariantMap)
        return error.toMap().value(QStringLiteral("message")).toString();
    return error.toString();
}

// The service answered, with a status saying it refused the request.
bool IsRefusal(QNetworkReply const& reply) {
    int const status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 400 && status < 500;
}

// Ended with no answer by a time-out or a cancel this program did not make
// (its own cancels are marked, or report nothing).
bool IsGivenUpByTheNetwork(QNetworkReply const& reply) {
    return reply.error() == QNetworkReply::OperationCanceledError ||
           reply.error() == QNetworkReply::TimeoutError;
}

}  // namespace

QString ReplyText(QByteArray const& body) {
    qsizetype const zero = body.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? body : body.left(zero));
}

FacebookTokenTest ReadTokenTestReply(QString const& text) {
    FacebookTokenTest result;
    QVariantMap object;
    if (!ReadObject(text, object)) {
        result.outcome = FacebookTokenTest::kRefused;
        result.reason = QStringLiteral("Failed to Parse JSON");
        return result;
    }
    if (!object.contains(QStringLiteral("error_reason")) &&
        object.contains(QStringLiteral("name")) && object.contains(QStringLiteral("id"))) {
        result.outcome = FacebookTokenTest::kAccepted;
        result.name = object.value(QStringLiteral("name")).toString();
        result.userId = object.value(QStringLiteral("id")).toString();
        return result;
    }
    result.outcome = FacebookTokenTest::kRefused;
    result.reason = ServiceReason(object);
    return result;
}

FacebookTokenTest ReadTokenRefusal(QString const& text) {
    FacebookTokenTest result;
    QVariantMap object;
    if (ReadObject(text, object)) result.reason = ServiceReason(object);
    result.outcome =
        result.reason.isEmpty() ? FacebookTokenTest::kUnknownError : FacebookTokenTest::kRefused;
    return result;
}

bool ReadAlbumListReply(QString const& text, QList<FacebookAlbum>& albums) {
    albums.clear();
    QVariantMap object;
    if (!ReadObject(text, object) || !object.contains(QStringLiteral("data"))) return false;
    for (QVariant const& element : object.value(QStringLiteral("data")).toList()) {
        QVariantMap const album = element.toMap();
        albums.append({album.value(QStringLiteral("id")).toString(),
                       album.value(QStringLiteral("name")).toString()});
    }
    return true;
}

QString ReadAlbumCreationReply(QString const& text) {
    QVariantMap object;
    return ReadObject(text, object) ? object.value(QStringLiteral("id")).toString() : QString();
}

QString FacebookGraph::UnusableAddressText() {
    return tr("The Facebook address is not usable.");
}

FacebookGraph::FacebookGraph(FacebookService service, QObject* parent)
    : QObject(parent), service(std::move(service)), network(new QNetworkAccessManager(this)) {
    // The token rides in every address: a redirection would hand it to an
    // address nobody checked, so it ends the request instead.
    FollowNoRedirections(*network);
}

QNetworkReply* FacebookGraph::Send(QUrl const& address, bool post) {
    if (!service.IsUsable() || !IsAllowedServiceAddress(address)) return nullptr;
    QNetworkRequest request(address);
    if (post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
    }
    QNetworkReply* const reply =
        post ? network->post(request, QByteArray()) : network->get(request);
    KeepWithinServiceLimits(reply, kMaximumReplyBytes, stallLimit);
    connect(ReplySignals::Of(reply), &ReplySignals::Finished, reply, &QObject::deleteLater);
    return reply;
}

void FacebookGraph::TestToken(QString const& token) {
    QNetworkReply* const reply = Send(service.TokenTestAddress(token), false);
    if (!reply) {
        FacebookTokenTest result;
        result.reason = UnusableAddressText();
        emit TokenTested(result);
        return;
    }
    connect(ReplySignals::Of(reply), &ReplySignals::Finished, this, [this, reply] {
        FacebookTokenTest result;
        if (!IsReplyFailed(*reply)) {
            result = ReadTokenTestReply(ReplyText(reply->readAll()));
        } else if (IsReplyRefused(*reply)) {
            result.outcome = FacebookTokenTest::kRefused;
            result.reason = DescribeReplyFailure(*reply);
        } else if (IsRefusal(*reply)) {
            // Qt 6 names the service's 400 and 401 apart from its other
            // refusals; each is a failed sign-in the user must hear of.
            result = ReadTokenRefusal(ReplyText(reply->readAll()));
        } else if (IsGivenUpByTheNetwork(*reply)) {
            // The network layer's own connect time-out comes about when the
            // stall limit does and races it; it, or a cancel from outside
            // the program, reads as the stall would.
            result.reason = StalledReplyText(stallLimit);
        } else {
            // No answer at all (however the network gave up), or a failure
            // of the service's own: the user hears of that too.
            result.reason = DescribeReplyFailure(*reply);
        }
        emit TokenTested(result);
    });
}

void FacebookGraph::ListAlbums(QString const& token) {
    QNetworkReply* const reply = Send(service.AlbumListAddress(token), false);
    if (!reply) {
        emit AlbumsListed({}, false);
        return;
    }
    connect(ReplySignals::Of(reply), &ReplySignals::Finished, this, [this, reply] {
        QList<FacebookAlbum> albums;
        bool const ok =
            !IsReplyFailed(*reply) && ReadAlbumListReply(ReplyText(reply->readAll()), albums);
        // The dialog shows no failed list; one refused on this side is logged.
        if (IsReplyRefused(*reply)) {
            qWarning("The Facebook album list was not read: %s",
                     qPrintable(DescribeReplyFailure(*reply)));
        }
        emit AlbumsListed(albums, ok);
    });
}

void FacebookGraph::CreateAlbum(QString const& token, QString const& name) {
    QNetworkReply* const reply = Send(service.AlbumCreationAddress(token, name), true);
    if (!reply) {
        emit AlbumCreated(QString(), UnusableAddressText());
        return;
    }
    connect(ReplySignals::Of(reply), &ReplySignals::Finished, this, [this, reply] {
        QString id;
        QString failure;
        if (!IsReplyFailed(*reply)) {
            id = ReadAlbumCreationReply(ReplyText(reply->readAll()));
            if (id.isEmpty()) failure = tr("The answer named no album.");
        } else {
            // The body of a reply refused on this side is not read.
            QVariantMap object;
            if (!IsReplyRefused(*reply) && ReadObject(ReplyText(reply->readAll()), object))
                failure = ServiceReason(object);
            if (failure.isEmpty()) failure = DescribeReplyFailure(*reply);
        }
        emit AlbumCreated(id, failure);
    });
}

void FacebookGraph::AbortAll() {
    for (QNetworkReply* const reply : network->findChildren<QNetworkReply*>()) {
        ReplySignals::Of(reply)->disconnect(this);
        reply->abort();
    }
}
