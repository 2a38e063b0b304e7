#pragma once

#include <QDateTime>
#include <QFrame>
#include <QNetworkAccessManager>
#include <QUrl>
#include <chrono>

#include "dialog/DialogShell.h"
#include "platform/ServiceStall.h"

class QNetworkReply;

// A small bar with an envelope and a link, shown when the maker's message
// server has reported messages the user has not seen yet. Asks the server at
// most once per check interval chosen in the preferences, optionally after
// asking the user, and opens the messages page when the link is clicked. The
// check follows the service requests' rules: no redirection is followed, and
// a check that makes no progress for the stall limit is given up.
class SundrelWidget : public QFrame, public IMessageBar {
    Q_OBJECT

public:
    SundrelWidget();
    ~SundrelWidget() override;

    // Midnight of 1 January 1970, local time: the default of both times.
    static QDateTime const default_datetime;

    // The settings key of the message server's address (scheme and host).
    static QString const MESSAGE_SERVER_STR;

    QWidget* Widget() override { return this; }
    void CheckMessages() override;
    // 0: no automatic check.
    int GetMessageCheckIntervalSeconds() const;
    QString GetCheckMessagesUrl() const;
    QString GetShowMessagesUrl() const override;
    void CheckWebServiceForNewMessages();
    bool PromptToCheckMessages();

    // How long a later check may go without progress before it is given up.
    void SetStallLimit(std::chrono::seconds limit) { stallLimit = limit; }

    QDateTime LastViewTime() const { return lastViewTime; }
    QDateTime LastCheckTime() const { return lastCheckTime; }
    int NewMessageCount() const { return newMessageCount; }

public slots:
    void OpenSundrelWebPage(QString const& link) override;
    void MessageCheckFinished(QNetworkReply* reply);

private:
    void LoadSundrelSettings();
    void SaveSundrelSettings() const;
    QString MessagesUrl(QString const& page) const;

    QNetworkAccessManager manager;
    QDateTime lastViewTime;
    QDateTime lastCheckTime;
    int newMessageCount = 0;
    int checkFrequency = 1;
    bool askBeforeConnecting = false;
    QUrl server;
    std::chrono::seconds stallLimit = kServiceStallLimit;
};
