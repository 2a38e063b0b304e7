#pragma once

#include <QObject>
#include <QUrl>
#include <chrono>

#include "sharing/FlickrTypes.h"

class QtFlickrPrivate;

// The client of the photo service's REST interface: signs and sends method
// calls, builds the address of the authorisation page, uploads photos, and
// reports every finished call once through requestFinished with the id that
// started it. The service's addresses come from the settings (FlickrEndpoints).
// A redirection is never followed: it fails the call, like a call that makes
// no progress for the stall limit.
class QtFlickr : public QObject {
    Q_OBJECT

public:
    QtFlickr(QString const& apiKey, QString const& apiSecret, QObject* parent = nullptr);
    ~QtFlickr() override;

    int get(QtfMethod const& method, QtfRequest const& request, void* userData = nullptr);
    int post(QtfMethod const& method, QtfRequest const& request, void* userData = nullptr);
    int upload(QtfPhoto const& photo, QtfRequest const& request, void* userData = nullptr);
    // Empty when the client is not configured (see configurationProblem).
    QUrl authorizationUrl(QString const& frob, QString const& perms = QStringLiteral("write"));
    void setToken(QString const& token);
    // How long a later call or upload may go without progress before it
    // fails (kServiceStallLimit unless set).
    void setStallLimit(std::chrono::seconds limit);

    // Why the client cannot reach the service (no key or secret, an address
    // that is not HTTPS); empty when it can.
    QString configurationProblem() const;

signals:
    void requestFinished(int reqId, QtfResponse response, QtfError err, void* userData);
    void uploadProgress(int percent);

private:
    friend class QtFlickrPrivate;
    QtFlickrPrivate* d;
};
