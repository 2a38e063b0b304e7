/*
 * Fetches the news document once per object, parses it after it has arrived whole, and compares
 * its items with the time the user last opened the news. The constructor reads that time and
 * starts the request; NetworkRead passes arriving bytes to the XML reader, and NetworkFinished
 * takes the rest, parses and signals the owner. Both slots go by the reply pointer, which is
 * non-null only while a request runs. ShowAllMessages moves the view time forward and stores it,
 * so later answers count from there.
 */
#include "camera/RSSFeed.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QXmlStreamReader>

#include "framework/ProductIdentity.h"
#include "framework/SettingsKeys.h"
#include "platform/ReplySignals.h"
#include "platform/ServiceAddress.h"
#include "platform/ServiceReply.h"

// The texts are the names under which the values are stored: after a change to one, the stored
// value is no longer found and the default applies.
QString const RSSFeed::s_LastMessageViewTimeKey = QStringLiteral("Last Message View Time");
QString const RSSFeed::s_AllowNetworkKey = QStringLiteral("Allow Network");
QString const RSSFeed::s_FeedAddressKey = QStringLiteral("Feed Address");

namespace {

// The view time used when none is stored, early enough that the items of a current feed count as
// new on a first run.
QDateTime DefaultDateTime() {
    static QDateTime const midnight1970 =
        QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).toUTC();
    return midnight1970;
}

// Accepts only texts that end in the literal +0000; one ending in GMT or +0100 gives an invalid
// date. fromString takes the digits as local time, so they are put unshifted into a UTC value:
// 09:15:00 +0000 stays 09:15 UTC.
QDateTime ParsePublicationDate(QString const& text) {
    QDateTime const read =
        QDateTime::fromString(text, QStringLiteral("ddd, d MMM yyyy hh:mm:ss +0000"));
    if (!read.isValid()) return {};
    return QDateTime(read.date(), read.time(), Qt::UTC);
}

QString CompanyName() {
    IProductIdentity const* identity = RegisteredProductIdentity();
    return identity ? identity->GetCompanyName() : QString();
}

}  // namespace

RSSFeed::RSSFeed(std::chrono::seconds stallLimit)
    : network(new QNetworkAccessManager(this)),
      xml(std::make_unique<QXmlStreamReader>()),
      stallLimit(stallLimit) {
    // A redirection would take the request where nobody checked the address.
    FollowNoRedirections(*network);
    QSettings settings;
    settings.beginGroup(RSS_FEED_GROUP);
    lastViewTime = settings.value(s_LastMessageViewTimeKey, DefaultDateTime()).toDateTime();
    networkAllowed = settings.value(s_AllowNetworkKey, true).toBool();
    settings.endGroup();
    if (networkAllowed) FetchNewsXml();
}

// Defined here because the header only declares QXmlStreamReader, and the unique_ptr needs the
// complete type to delete it.
RSSFeed::~RSSFeed() = default;

void RSSFeed::FetchNewsXml() {
    IProductIdentity const* identity = RegisteredProductIdentity();
    QUrl const address = ServiceAddressSetting(
        RSS_FEED_GROUP, s_FeedAddressKey, identity ? identity->GetMessageFeedLink() : QString());
    // Leaving here keeps reply null, so IsFetching() is false and the owner gets no signal.
    if (!IsAllowedServiceAddress(address)) return;
    xml->clear();
    reply = network->get(QNetworkRequest(address));
    KeepWithinServiceLimits(reply, kMaximumFeedBytes, stallLimit);
    ReplySignals* const events = ReplySignals::Of(reply);
    connect(events, &ReplySignals::ReadyRead, this, &RSSFeed::NetworkRead);
    connect(events, &ReplySignals::Finished, this, &RSSFeed::NetworkFinished);
}

void RSSFeed::NetworkRead() {
    if (reply) xml->addData(reply->readAll());
}

void RSSFeed::NetworkFinished() {
    if (!reply) return;
    QNetworkReply* const finished = reply;
    bool const arrived = !IsReplyFailed(*finished);
    // Bytes that came after the last ReadyRead are still in the reply; they must reach the reader
    // before reply is cleared, since NetworkRead does nothing without it.
    if (arrived) NetworkRead();
    // The feed shows nothing either way; a refusal on this side is logged.
    if (IsReplyRefused(*finished)) {
        qWarning("The news feed was not read: %s", qPrintable(DescribeReplyFailure(*finished)));
    }
    // Cleared before the signal goes out, so a slot of ReadyForInteraction() already sees
    // IsFetching() as false.
    reply = nullptr;
    finished->deleteLater();
    if (arrived && ParseNewsXml()) {
        loaded = true;
        emit ReadyForInteraction();
    }
    // The reader serves one fetch only. A second call of FetchNewsXml would need a new one, as it
    // uses xml without a check.
    xml.reset();
}

// Walks the tokens, remembering the last element opened and whether an item has begun. Text under
// title or link goes to the channel before the first item and to the pending item afterwards; each
// item end stores the pending entry and starts an empty one.
bool RSSFeed::ParseNewsXml() {
    QList<MessageEntry> items;
    QString title, link, description;
    MessageEntry pending;
    QString element;
    bool inChannel = true;
    while (!xml->atEnd()) {
        switch (xml->readNext()) {
            case QXmlStreamReader::StartElement:
                element = xml->name().toString();
                if (element == u"channel") inChannel = true;
                if (element == u"item") inChannel = false;
                break;
            case QXmlStreamReader::EndElement:
                if (xml->name() == u"item") {
                    items.append(pending);
                    pending = MessageEntry();
                }
                break;
            case QXmlStreamReader::Characters: {
                // The line breaks between elements arrive as text too, while element still names
                // the one just closed; without this check they would overwrite its value.
                if (xml->isWhitespace()) break;
                QString const text = xml->text().toString();
                if (element == u"title") {
                    (inChannel ? title : pending.title) = text;
                } else if (element == u"link") {
                    (inChannel ? link : pending.link) = text;
                } else if (element == u"pubDate") {
                    pending.date = ParsePublicationDate(text);
                } else if (element == u"description" && inChannel) {
                    description = text;
                }
                break;
            }
            default:
                break;
        }
    }
    // A document cut off or broken part way is not trusted at all: what it
    // would show could be any part of the news.
    if (xml->hasError()) return false;
    // The members change only here, so a failed parse leaves them empty.
    messages = items;
    channelTitle = title;
    channelLink = link;
    channelDescription = description;
    return true;
}

int RSSFeed::CountNewMessages() const {
    int count = 0;
    for (MessageEntry const& message : messages) {
        if (message.date > lastViewTime) ++count;
    }
    return count;
}

// Looks at the first item alone and so relies on the feed listing its newest item first.
bool RSSFeed::AreNewMessagesAvailable() const {
    return loaded && !messages.isEmpty() && lastViewTime < messages.first().date;
}

QString RSSFeed::GetMessageString() const {
    if (!AreNewMessagesAvailable()) {
        return tr("Click here to see new messages from %1.").arg(CompanyName());
    }
    // At least 1 here, since the first item has just been found newer than the last view.
    int const count = CountNewMessages();
    return tr("%1 new %2 available. Click to view.")
        .arg(count)
        .arg(count > 1 ? tr("messages") : tr("message"));
}

bool RSSFeed::ShowAllMessages(QString const& url) {
    QUrl const address(url.isEmpty() ? channelLink : url);
    // The channel's link comes from outside: only a web page is opened.
    QString const scheme = address.scheme().toLower();
    // A missing channel link ends here as well: an empty address has no scheme.
    if (scheme != u"https" && scheme != u"http") return false;
    if (!QDesktopServices::openUrl(address)) return false;
    // Recorded only after the browser took the address, so a failed attempt leaves the messages
    // new.
    lastViewTime = QDateTime::currentDateTimeUtc();
    SaveSettings();
    return true;
}

void RSSFeed::SaveSettings() const {
    QSettings settings;
    settings.beginGroup(RSS_FEED_GROUP);
    settings.setValue(s_LastMessageViewTimeKey, lastViewTime);
    settings.setValue(s_AllowNetworkKey, networkAllowed);
}
