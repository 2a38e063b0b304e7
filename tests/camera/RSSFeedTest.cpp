#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QSettings>
#include <QSignalSpy>
#include <memory>

#include "camera/RSSFeed.h"
#include "framework/ProductIdentity.h"
#include "framework/SettingsKeys.h"
#include "support/LoopbackResponder.h"
#include "support/RefusedReplies.h"

namespace {

using velmo::test::LogCapture;
using velmo::test::LoopbackResponder;
using velmo::test::RefusedReplies;
using velmo::test::RefusedReply;
using velmo::test::WaitUntil;

// The company name given here ends the text expected when nothing is new, so the two must change
// together. No feed address is supplied by this class, which is why the fixture puts one in the
// settings.
class FeedIdentity : public IProductIdentity {
public:
    QString GetCompanyName() const override { return QStringLiteral("Tarnwick"); }
    QString GetProductName() const override { return QStringLiteral("Velmo"); }
    QString GetProductFolderName() const override { return QStringLiteral("Velmo"); }
    QString GetLocalizedFilterName(int) const override { return {}; }
    QString GetFactoryDefaultSettingName() const override { return QStringLiteral("Neutral"); }
    void InitProductSpecificResources() override {}
    void CleanupProductSpecificResources() override {}
};

// Records the addresses the feed asks the desktop to open.
class Browser : public QObject {
    Q_OBJECT

public:
    // Grows with each opened address, in call order; googletest builds a new fixture per test, so
    // it starts empty.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name as a string, so it has to stay a slot with a QUrl
    // parameter, and renaming it means changing the strings in SetUp too.
    void Open(QUrl const& url) { opened.append(url); }
};

// The title doubles as the last part of the link, so "third" yields a link ending in "/third".
// Nothing is escaped: a title holding markup would alter the XML.
QByteArray Item(char const* title, char const* date) {
    return QByteArray("<item><title>") + title + "</title><link>https://news.example/" + title +
           "</link><pubDate>" + date + "</pubDate><description>text</description></item>";
}

// The extra channel elements go in ahead of the items, an order the channel date test depends on.
QByteArray Feed(QByteArray const& items, QByteArray const& channelExtra = {}) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
           "<title>Tarnwick news</title><link>https://www.tarnwick.com/news</link>"
           "<description>What is new</description>" +
           channelExtra + items + "</channel></rss>";
}

// Newest first, as the count of new messages expects: 5 December, 1 December, 1 November 2026.
QByteArray const kThreeItems = Item("third", "Sat, 5 Dec 2026 10:00:00 +0000") +
                               Item("second", "Tue, 1 Dec 2026 09:30:00 +0000") +
                               Item("first", "Sun, 1 Nov 2026 08:00:00 +0000");

class RSSFeedTest : public testing::Test {
protected:
    void SetUp() override {
        SetProductIdentity(&identity);
        // Removes values left by an earlier test, so that no view time is stored unless a test
        // sets one.
        QSettings().clear();
        QSettings settings;
        settings.beginGroup(RSS_FEED_GROUP);
        settings.setValue(RSSFeed::s_FeedAddressKey, responder.Address("/feed").toString());
        // Both schemes are diverted, so a test neither starts a real browser nor misses an opened
        // web address.
        QDesktopServices::setUrlHandler("https", &browser, "Open");
        QDesktopServices::setUrlHandler("http", &browser, "Open");
    }
    // The handlers and the identity point at members of this fixture, so they are withdrawn before
    // those members are destroyed.
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
        SetProductIdentity(nullptr);
    }

    static void SetViewTime(QDateTime const& time) {
        QSettings settings;
        settings.beginGroup(RSS_FEED_GROUP);
        settings.setValue(RSSFeed::s_LastMessageViewTimeKey, time);
    }

    // A feed fetched from the responder's reply; waits until its request has ended.
    std::unique_ptr<RSSFeed> Fetch(LoopbackResponder::Reply reply) {
        // The reply has to be set before the feed exists, because the constructor starts the
        // request.
        responder.SetReply(std::move(reply));
        auto feed = std::make_unique<RSSFeed>();
        // Kept in the fixture so that tests can read the signal count after this returns; each
        // call replaces the spy of the previous feed.
        spy = std::make_unique<QSignalSpy>(feed.get(), &RSSFeed::ReadyForInteraction);
        EXPECT_TRUE(WaitUntil([&] { return !feed->IsFetching(); }));
        return feed;
    }

    FeedIdentity identity;
    LoopbackResponder responder;
    Browser browser;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(RSSFeedTest, CompleteFeedCountsItemsNewerThanTheLastView) {
    auto feed = Fetch({200, Feed(kThreeItems)});
    ASSERT_EQ(responder.Requests().size(), 1);
    EXPECT_EQ(responder.Requests()[0].method, "GET");
    EXPECT_EQ(responder.Requests()[0].path, "/feed");
    EXPECT_EQ(spy->count(), 1);
    ASSERT_TRUE(feed->IsLoaded());
    ASSERT_EQ(feed->Messages().size(), 3);
    EXPECT_EQ(feed->Messages()[0].title, "third");
    EXPECT_EQ(feed->Messages()[0].link, "https://news.example/third");
    EXPECT_EQ(feed->Messages()[0].date, QDateTime(QDate(2026, 12, 5), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(feed->ChannelLink(), "https://www.tarnwick.com/news");
    // First start: every dated item is new.
    EXPECT_TRUE(feed->AreNewMessagesAvailable());
    EXPECT_EQ(feed->GetMessageString(), "3 new messages available. Click to view.");
}

TEST_F(RSSFeedTest, ViewTimeDecidesWhatIsNew) {
    struct Case {
        QByteArray items;
        QDateTime viewTime;
        bool available;
        QString text;
    };
    QString const none = QStringLiteral("Click here to see new messages from Tarnwick.");
    // Falls between the two newest of the three items: 5 December is later and counts, 1 December
    // is earlier and does not, giving one new message.
    QDateTime const betweenFirstTwo(QDate(2026, 12, 3), QTime(0, 0), Qt::UTC);
    QList<Case> const cases = {
        {kThreeItems, betweenFirstTwo, true, "1 new message available. Click to view."},
        {kThreeItems, QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC), false, none},
        // The first item is old, so a newer one further down counts for nothing.
        {Item("old", "Sun, 1 Nov 2026 08:00:00 +0000") +
             Item("newer", "Sat, 5 Dec 2026 10:00:00 +0000"),
         betweenFirstTwo, false, none},
        // A zone given by name is not the layout read: the date is invalid.
        {Item("named zone", "Sat, 5 Dec 2026 10:00:00 GMT"), betweenFirstTwo, false, none},
    };
    for (Case const& c : cases) {
        // Stored before the feed is built, so each case's new feed works with its own view time.
        SetViewTime(c.viewTime);
        auto feed = Fetch({200, Feed(c.items)});
        EXPECT_TRUE(feed->IsLoaded());
        EXPECT_EQ(feed->AreNewMessagesAvailable(), c.available) << c.items.constData();
        EXPECT_EQ(feed->GetMessageString(), c.text) << c.items.constData();
    }
}

TEST_F(RSSFeedTest, ChannelDateBeforeTheFirstItemDatesThatItem) {
    // The item has no date of its own, so the expected 5 December 10:00 UTC can come only from the
    // channel.
    auto feed = Fetch({200, Feed("<item><title>undated</title></item>",
                                 "<pubDate>Sat, 5 Dec 2026 10:00:00 +0000</pubDate>")});
    ASSERT_EQ(feed->Messages().size(), 1);
    EXPECT_EQ(feed->Messages()[0].date, QDateTime(QDate(2026, 12, 5), QTime(10, 0), Qt::UTC));
}

// Whatever goes wrong, the feed shows nothing and tells nobody.
TEST_F(RSSFeedTest, BrokenRepliesShowNothing) {
    QByteArray const complete = Feed(kThreeItems);
    QByteArray oversized = Feed(kThreeItems);
    // The filler is an XML comment inside the channel, so the document stays well formed and size
    // alone is the reason to reject it.
    oversized.insert(oversized.indexOf("</channel>"),
                     "<!--" + QByteArray(RSSFeed::kMaximumFeedBytes, 'x') + "-->");
    struct Case {
        char const* name;
        LoopbackResponder::Reply reply;
    };
    // In the cut-off document, the search from byte 200 skips the first item, which starts at byte
    // 175, and stops at the second. One whole item therefore arrives, yet no message may be shown.
    // The cut-off transfer ends at byte 300, inside the first item.
    QList<Case> const cases = {
        {"document cut off", {200, complete.left(complete.indexOf("<item>", 200))}},
        {"transfer cut off", {200, complete.left(300), "text/xml", complete.size()}},
        {"malformed", {200, QByteArray(complete).replace("</item>", "</itm>")}},
        {"server error", {500, complete}},
        {"oversized", {200, oversized}},
        {"oversized in chunks", {200, oversized, "text/xml", -1, true}},
    };
    for (Case const& c : cases) {
        auto feed = Fetch(c.reply);
        EXPECT_FALSE(feed->IsLoaded()) << c.name;
        EXPECT_TRUE(feed->Messages().isEmpty()) << c.name;
        EXPECT_EQ(spy->count(), 0) << c.name;
        EXPECT_FALSE(feed->AreNewMessagesAvailable()) << c.name;
        EXPECT_EQ(feed->GetMessageString(), "Click here to see new messages from Tarnwick.")
            << c.name;
        EXPECT_FALSE(feed->ShowAllMessages("")) << c.name;
    }
}

// The fetch follows no redirection and gives up a feed host that makes no
// progress for the stall limit; the feed shows nothing, and the log says why.
TEST_F(RSSFeedTest, RedirectionsAndStalledFetchesShowNothingAndAreLogged) {
    LoopbackResponder elsewhere;
    // A complete, valid feed waits at the redirection target, so following a redirection would
    // show up as a loaded feed as well as a request there.
    elsewhere.SetReply({200, Feed(kThreeItems)});
    std::chrono::seconds const limit(2);
    for (RefusedReply const& c : RefusedReplies(elsewhere.Address("/feed"), limit)) {
        responder.SetReply(c.reply);
        // Created before the feed so that messages logged from its construction onwards are
        // captured.
        LogCapture log;
        RSSFeed feed(limit);
        QSignalSpy ready(&feed, &RSSFeed::ReadyForInteraction);
        EXPECT_TRUE(WaitUntil([&] { return !feed.IsFetching(); })) << c.name;
        EXPECT_FALSE(feed.IsLoaded()) << c.name;
        EXPECT_TRUE(ready.isEmpty()) << c.name;
        EXPECT_TRUE(log.messages.contains("The news feed was not read: " + c.why))
            << c.name << ": " << log.messages.join(u'\n').toStdString();
    }
    EXPECT_TRUE(elsewhere.Requests().isEmpty());
}

TEST_F(RSSFeedTest, NetworkNotAllowedSendsNothing) {
    QSettings settings;
    settings.beginGroup(RSS_FEED_GROUP);
    settings.setValue(RSSFeed::s_AllowNetworkKey, false);
    settings.sync();
    RSSFeed feed;
    EXPECT_FALSE(feed.IsFetching());
    // Waits for a request that must not come, since IsFetching alone would not prove that nothing
    // was sent.
    EXPECT_FALSE(responder.WaitForRequests(1, 300));
    EXPECT_FALSE(feed.AreNewMessagesAvailable());
    EXPECT_EQ(feed.GetMessageString(), "Click here to see new messages from Tarnwick.");
}

TEST_F(RSSFeedTest, FeedAddressIsHttpsOrThisMachine) {
    // The group and key joined by a slash name the same entry that SetUp wrote through beginGroup.
    QSettings().remove(RSS_FEED_GROUP + "/" + RSSFeed::s_FeedAddressKey);
    // Without an identity that names a feed there is nothing to fetch.
    RSSFeed feed;
    EXPECT_FALSE(feed.IsFetching());
    // A plain HTTP address elsewhere than this machine is refused.
    QSettings().setValue(RSS_FEED_GROUP + "/" + RSSFeed::s_FeedAddressKey,
                         "http://feeds.example/velmo");
    RSSFeed plain;
    EXPECT_FALSE(plain.IsFetching());
}

TEST_F(RSSFeedTest, ShowingTheMessagesRecordsTheView) {
    auto feed = Fetch({200, Feed(kThreeItems)});
    ASSERT_TRUE(feed->AreNewMessagesAvailable());
    QDateTime const before = QDateTime::currentDateTimeUtc();
    // An empty argument opens the channel's own link.
    EXPECT_TRUE(feed->ShowAllMessages(""));
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], QUrl("https://www.tarnwick.com/news"));
    EXPECT_FALSE(feed->AreNewMessagesAvailable());
    // One second of slack is allowed between the clock reading above and the recorded time.
    EXPECT_GE(feed->LastViewTime(), before.addSecs(-1));

    QSettings settings;
    settings.beginGroup(RSS_FEED_GROUP);
    EXPECT_EQ(settings.value(RSSFeed::s_LastMessageViewTimeKey).toDateTime(), feed->LastViewTime());
    // SetUp cleared this key and a missing value reads as false, so true here means the feed wrote
    // it.
    EXPECT_TRUE(settings.value(RSSFeed::s_AllowNetworkKey).toBool());

    // A non-empty argument is opened in place of the channel link.
    EXPECT_TRUE(feed->ShowAllMessages("https://www.facebook.com/VelmoPhoto/notes"));
    EXPECT_EQ(browser.opened.last(), QUrl("https://www.facebook.com/VelmoPhoto/notes"));
}

TEST_F(RSSFeedTest, ChannelLinksThatAreNoWebPageAreNotOpened) {
    QByteArray feedText = Feed(kThreeItems);
    // Only the channel link changes; the feed still loads, and the refusal comes when the messages
    // are to be shown.
    feedText.replace("https://www.tarnwick.com/news", "file:///etc/passwd");
    auto feed = Fetch({200, feedText});
    ASSERT_TRUE(feed->IsLoaded());
    EXPECT_FALSE(feed->ShowAllMessages(""));
    EXPECT_TRUE(browser.opened.isEmpty());
    // A refused link does not count as a view, so the messages stay new.
    EXPECT_TRUE(feed->AreNewMessagesAvailable());
}

}  // namespace

#include "RSSFeedTest.moc"
