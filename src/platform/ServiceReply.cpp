#include "platform/ServiceReply.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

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

QString DescribeReplyFailure(QNetworkReply const& reply) {
    int const status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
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
