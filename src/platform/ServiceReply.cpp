#include "platform/ServiceReply.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "platform/ReplySignals.h"

namespace {

char const* const kTooLargeProperty = "velmoReplyTooLarge";
char const* const kLimitProperty = "velmoReplyLimit";
char const* const kStalledProperty = "velmoReplyStalled";
char const* const kStallLimitProperty = "velmoReplyStallLimit";

// The file's texts, translated in the context "ServiceReply": Qt's lupdate
// finds them where they are given to this tr().
struct ServiceReplyWords {
    Q_DECLARE_TR_FUNCTIONS(ServiceReply)
};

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
    ReplySignals* const events = ReplySignals::Of(reply);
    QObject::connect(events, &ReplySignals::DownloadProgress, events, check);
    QObject::connect(events, &ReplySignals::ReadyRead, events, [check] { check(0, 0); });
}

bool IsReplyTooLarge(QNetworkReply const& reply) {
    return reply.property(kTooLargeProperty).toBool();
}

void GiveUpWhenStalled(QNetworkReply* reply, std::chrono::seconds limit) {
    reply->setProperty(kStallLimitProperty, qint64(limit.count()));
    // The connections to the service's port are the reply's, and those of
    // any other request to it that runs meanwhile, of which the busiest
    // counts: a reply is given up only once no request to the service moves.
    // Through a proxy none is seen, and the reply's own count serves.
    QUrl const address = reply->url();
    auto const port = quint16(address.port(address.scheme() == u"https" ? 443 : 80));
    std::optional<platform::TcpTraffic> line;
    if (platform::CanCountTcpTraffic()) {
        line.emplace(QCoreApplication::applicationPid(), port, platform::TcpTraffic::Start::kNow);
    }
    auto* const watch = new StallWatch(
        limit, std::move(line),
        [reply] {
            reply->setProperty(kStalledProperty, true);
            reply->abort();
        },
        reply);
    ReplySignals* const events = ReplySignals::Of(reply);
    QObject::connect(events, &ReplySignals::UploadProgress, watch,
                     [watch](qint64 sent, qint64) { watch->Counted(StallWatch::kSent, sent); });
    QObject::connect(
        events, &ReplySignals::DownloadProgress, watch,
        [watch](qint64 received, qint64) { watch->Counted(StallWatch::kReceived, received); });
    QObject::connect(events, &ReplySignals::Finished, watch, &StallWatch::Stop);
}

void KeepWithinServiceLimits(QNetworkReply* reply, qint64 sizeLimit,
                             std::chrono::seconds stallLimit) {
    LimitReplySize(reply, sizeLimit);
    GiveUpWhenStalled(reply, stallLimit);
}

void FollowNoRedirections(QNetworkAccessManager& manager) {
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

bool IsReplyStalled(QNetworkReply const& reply) {
    return reply.property(kStalledProperty).toBool();
}

QString StalledReplyText(std::chrono::seconds limit) {
    return ServiceReplyWords::tr(
               "The service made no progress for %1 seconds, so the request was given up.")
        .arg(limit.count());
}

bool IsReplyRedirection(QNetworkReply const& reply) {
    int const status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status < 400;
}

QString RedirectionText(int status) {
    return ServiceReplyWords::tr(
               "The service sent the request on to another address (HTTP status %1); it was not "
               "followed, since requests go to the configured address only.")
        .arg(status);
}

QString HttpStatusText(int status, QString const& reason) {
    QString const phrase = reason.trimmed();
    if (phrase.isEmpty()) {
        return ServiceReplyWords::tr("The service answered with HTTP status %1.").arg(status);
    }
    return ServiceReplyWords::tr("The service answered with HTTP status %1 (%2).")
        .arg(status)
        .arg(phrase);
}

bool IsReplyRefused(QNetworkReply const& reply) {
    return IsReplyTooLarge(reply) || IsReplyStalled(reply) || IsReplyRedirection(reply);
}

bool IsReplyFailed(QNetworkReply const& reply) {
    return reply.error() != QNetworkReply::NoError || IsReplyRefused(reply);
}

QString TooLargeReplyText(qint64 limit) {
    return ServiceReplyWords::tr("The answer was larger than %1 MB and was not read.")
        .arg(double(limit) / 1e6);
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
        return HttpStatusText(
            status, reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    }
    QString text = reply.errorString();
    for (QUrl const& address : {reply.url(), reply.request().url()}) {
        text = WithoutQuery(text, address);
    }
    return text;
}
