#include "platform/ReplySignals.h"

#include <QMetaMethod>
#include <QNetworkReply>

ReplySignals* ReplySignals::Of(QNetworkReply* reply) {
    auto* const existing = reply->findChild<ReplySignals*>(QString(), Qt::FindDirectChildrenOnly);
    return existing ? existing : new ReplySignals(reply);
}

ReplySignals::ReplySignals(QNetworkReply* reply) : QObject(reply) {
    // Signal to signal by the methods' indexes: such a connection holds no
    // object of this program for another thread to free.
    auto const pass = [reply, this](auto from, auto to) {
        bool const made =
            bool(connect(reply, QMetaMethod::fromSignal(from), this, QMetaMethod::fromSignal(to)));
        Q_ASSERT(made);
        Q_UNUSED(made);
    };
    pass(&QNetworkReply::downloadProgress, &ReplySignals::DownloadProgress);
    pass(&QNetworkReply::uploadProgress, &ReplySignals::UploadProgress);
    pass(&QIODevice::readyRead, &ReplySignals::ReadyRead);
    pass(&QNetworkReply::finished, &ReplySignals::Finished);
}
