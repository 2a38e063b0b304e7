#pragma once

#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <chrono>

#include "sharing/FlickrReplyReader.h"
#include "sharing/FlickrService.h"
#include "sharing/FlickrTypes.h"

class QNetworkReply;
class QtFlickr;

class QtFlickrPrivate : public QObject {
    Q_OBJECT

public:
    QtFlickrPrivate(QtFlickr* owner, QString apiKey, QString apiSecret);

    int request(QtfMethod const& method, QtfRequest const& request, bool get, void* userData);
    int upload(QtfPhoto const& photo, QtfRequest const& request, void* userData);
    QUrl authorizationUrl(QString const& frob, QString const& perms) const;
    QString configurationProblem(QUrl const& address) const;
    static QString md5(QString const& text);

    struct RequestData {
        void* userData = nullptr;
        QtfRequest request;
        int requestId = 0;
    };

    QString token;
    QString apiKey;
    QString apiSecret;
    std::chrono::seconds stallLimit;
    FlickrEndpoints endpoints;
    QNetworkAccessManager* manager;
    FlickrReplyReader reader;
    QMap<QNetworkReply*, RequestData> requests;
    QtFlickr* owner;
    int requestCounter = 0;

private slots:
    void replyFinished(QNetworkReply* reply);
    void uploadProgress(qint64 bytesSent, qint64 bytesTotal);

private:
    // A call that cannot be sent is reported like any other, from the event loop.
    int fail(QtfError const& error, void* userData);
    // Enters a sent call in the table of pending calls; returns its id.
    int track(QNetworkReply* reply, QtfRequest const& request, void* userData);
};
