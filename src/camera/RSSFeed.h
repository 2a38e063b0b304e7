#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

#include "platform/ServiceStall.h"

class QNetworkAccessManager;
class QNetworkReply;
class QXmlStreamReader;

// The maker's news feed, an RSS 2.0 document fetched once per object. It
// remembers when the user last opened the news and tells its owner whether
// newer items exist and what tool tip to show. A feed that fails to arrive,
// arrives cut off or malformed, or grows beyond kMaximumFeedBytes, shows
// nothing: the owner never hears ReadyForInteraction(). The fetch follows
// the service requests' rules: no redirection is followed, and a fetch that
// makes no progress for the stall limit is given up.
class RSSFeed : public QObject {
    Q_OBJECT

public:
    struct MessageEntry {
        QString title;
        QString link;
        // UTC; invalid when the item has none or it does not parse.
        QDateTime date;
    };

    // Keys of the RSS_FEED_GROUP group.
    static QString const s_LastMessageViewTimeKey;
    static QString const s_AllowNetworkKey;
    // The feed's address; the maker's feed when none is stored.
    static QString const s_FeedAddressKey;
    // A news feed is a few kilobytes; anything this large is not one.
    static constexpr qint64 kMaximumFeedBytes = 1 << 20;

    explicit RSSFeed(std::chrono::seconds stallLimit = kServiceStallLimit);
    ~RSSFeed() override;

    bool AreNewMessagesAvailable() const;
    QString GetMessageString() const;
    // Opens url, or the channel's link when url is empty, in the user's
    // browser and records the view; false when nothing could be opened.
    bool ShowAllMessages(QString const& url);
    void SaveSettings() const;

    bool IsLoaded() const { return loaded; }
    // True while the request runs.
    bool IsFetching() const { return reply != nullptr; }
    QList<MessageEntry> const& Messages() const { return messages; }
    QString ChannelLink() const { return channelLink; }
    QDateTime LastViewTime() const { return lastViewTime; }

signals:
    void ReadyForInteraction();

private slots:
    void NetworkRead();
    void NetworkFinished();

private:
    void FetchNewsXml();
    // True when the document was read whole and without error.
    bool ParseNewsXml();
    int CountNewMessages() const;

    QNetworkReply* reply = nullptr;
    QNetworkAccessManager* network;
    std::unique_ptr<QXmlStreamReader> xml;
    bool loaded = false;
    bool networkAllowed = true;
    QList<MessageEntry> messages;
    QString channelTitle;
    QString channelLink;
    QString channelDescription;
    QDateTime lastViewTime;
    std::chrono::seconds stallLimit;
};
