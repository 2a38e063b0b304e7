#include "platform/ServiceReply.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

char const* const kTooLargeProperty = "velmoReplyTooLarge";
char const* const kLimitProperty = "velmoReplyLimit";
char const* const kStalledProperty = "velmoReplyStalled";
char const* const kStallLimitProperty = "velmoReplyStallLimit";

QString Translated(char const* text) {
    return QCoreApplication::translate("ServiceReply", text);
}

// The text with every written form of the address shown without its query,
// fragment and user information, and any form of its query removed.
QString WithoutQuery(QString text, QUrl const& address) {
    QUrl const bare =
        address.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    for (auto const format : {QUrl::PrettyDecoded, QUrl::FullyEncoded}) {
        text.replace(address.toString(format), bare.toString(format));
    }
    text.replace(address.toDisplayString(), bare.toDisplayString());
    for (auto const format : {QUrl::PrettyDecoded, QUrl::FullyEncoded, QUrl::FullyDecoded}) {
        QString const query = address.query(format);
        if (!query.isEmpty()) text.remove(query);
    }
    return text;
}

}  // namespace

void LimitReplySize(QNetworkReply* reply, qint64 limit) {
    reply->setProperty(kLimitProperty, limit);
    // What arrived counts, and what waits unread in the reply, in case the
    // network layer counts bytes before it decompresses them.
    auto const check = [reply, limit](qint64 received, qint64 announced) {
        if (IsReplyTooLarge(*reply)) return;
        if (received <= limit && announced <= limit && reply->bytesAvailable() <= limit) return;
        reply->setProperty(kTooLargeProperty, true);
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, check);
    QObject::connect(reply, &QIODevice::readyRead, reply, [check] { check(0, 0); });
}

bool IsReplyTooLarge(QNetworkReply const& reply) {
    return reply.property(kTooLargeProperty).toBool();
}

void GiveUpWhenStalled(QNetworkReply* reply, std::chrono::seconds limit) {
    reply->setProperty(kStallLimitProperty, qint64(limit.count()));
    auto* const timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(limit);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        reply->setProperty(kStalledProperty, true);
        reply->abort();
    });
    // The wait starts anew once as much has gone out and come in since it
    // last started as the least rate gives over the whole limit, so a byte
    // now and then does not hold the request open.
    struct Moved {
        qint64 sent = 0;
        qint64 received = 0;
        qint64 atStart = 0;
    };
    auto const moved = std::make_shared<Moved>();
    qint64 const enough = kServiceLeastRate * qint64(limit.count());
    // Each side's count of bytes so far, then a fresh start when enough moved.
    auto const counting = [timer, moved, enough](qint64 Moved::*side) {
        return [timer, moved, enough, side](qint64 bytes, qint64) {
            (*moved).*side = bytes;
            qint64 const total = moved->sent + moved->received;
            if (total - moved->atStart < enough) return;
            moved->atStart = total;
            timer->start();
        };
    };
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, counting(&Moved::sent));
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, counting(&Moved::received));
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start();
}

bool IsReplyStalled(QNetworkReply const& reply) {
    return reply.property(kStalledProperty).toBool();
}

QString StalledReplyText(std::chrono::seconds limit) {
    return Translated("The service made no progress for %1 seconds, so the request was given up.")
        .arg(limit.count());
}

bool IsReplyRedirection(QNetworkReply const& reply) {
    int const status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status < 400;
}

QString RedirectionText(int status) {
    return Translated(
               "The service sent the request on to another address (HTTP status %1); it was not "
               "followed, since requests go to the configured address only.")
        .arg(status);
}

bool IsReplyRefused(QNetworkReply const& reply) {
    return IsReplyTooLarge(reply) || IsReplyStalled(reply) || IsReplyRedirection(reply);
}

bool IsReplyFailed(QNetworkReply const& reply) {
    return reply.error() != QNetworkReply::NoError || IsReplyRefused(reply);
}

QString TooLargeReplyText(qint64 limit) {
    return Translated("The answer was larger than %1 MB and was not read.")
        .arg(double(limit) / (1 << 20));
}

QString DescribeReplyFailure(QNetworkReply const& reply) {
    if (IsReplyTooLarge(reply)) {
        return TooLargeReplyText(reply.property(kLimitProperty).toLongLong());
    }
    if (IsReplyStalled(reply)) {
        return StalledReplyText(
            std::chrono::seconds(reply.property(kStallLimitProperty).toLongLong()));
    }
    int const status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (IsReplyRedirection(reply)) return RedirectionText(status);
    if (status >= 400) {
        QString const reason =
            reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        if (reason.isEmpty()) {
            return Translated("The service answered with HTTP status %1.").arg(status);
        }
        return Translated("The service answered with HTTP status %1 (%2).").arg(status).arg(reason);
    }
    QString text = reply.errorString();
    for (QUrl const& address : {reply.url(), reply.request().url()}) {
        text = WithoutQuery(text, address);
    }
    return text;
}
