#pragma once

#include <QObject>
#include <QtGlobal>

class QNetworkReply;

// A network reply's signals passed on from an object that only the reply's
// own thread touches. A reply is also connected to its network thread, and
// Qt frees a reply's connections that were dropped on whichever thread drops
// one of them next, the network thread among them; a lambda or member
// function connected to the reply itself could so be freed there while this
// thread was the last to call it. Connected here, it is freed on this thread.
class ReplySignals : public QObject {
    Q_OBJECT
public:
    // The reply's signals, made on the first call as a child of the reply
    // (so they end with it). Call it on the reply's thread.
    static ReplySignals* Of(QNetworkReply* reply);

signals:
    void DownloadProgress(qint64 received, qint64 total);
    void UploadProgress(qint64 sent, qint64 total);
    void ReadyRead();
    void Finished();

private:
    explicit ReplySignals(QNetworkReply* reply);
};
