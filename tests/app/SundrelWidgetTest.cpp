/*
 * Drives the message check widget against a web server on the loopback interface and checks when
 * it asks, what it sends and what it makes of the answer. State reaches a widget through
 * QSettings: a test stores the server, the frequency or earlier times, builds a widget and calls
 * CheckMessages. Answers arrive later, so the tests wait for a request, a changed value or a log
 * line before they compare. One responder gathers the requests of a whole test, so loops wait for
 * one more than it already held.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <cstdlib>
#include <ctime>

#include "app/SundrelWidget.h"
#include "framework/SettingsKeys.h"
#include "platform/ServiceReply.h"
#include "support/LoopbackResponder.h"
#include "support/OutputPath.h"
#include "support/RefusedReplies.h"

namespace velmo::test {
namespace {

// Catches the addresses the widget hands to the browser.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    // QDesktopServices calls the handler by its slot name, so Open must stay a slot known to the
    // meta-object system, which is why this source includes its own moc output at the end.
    BrowserStandIn() {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
    }
    // The handlers are global to the process and would otherwise point to a destroyed object in
    // later tests.
    ~BrowserStandIn() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QList<QUrl> opened;
public slots:
    void Open(QUrl const& url) { opened << url; }
};

// The C library takes up a changed TZ for certain only after tzset, so both calls belong together.
// The setting holds for the whole process.
void SetTimeZone(char const* zone) {
    setenv("TZ", zone, 1);
    tzset();
}

class SundrelWidgetTest : public testing::Test {
protected:
    // Clears whatever an earlier test stored, then points the widget at the responder, whose
    // standard answer reports 3 messages. Tests that need other settings add them before they
    // build their widget.
    void SetUp() override {
        QSettings settings;
        settings.remove(SUNDREL_GROUP);
        settings.beginGroup(SUNDREL_GROUP);
        settings.setValue(SundrelWidget::MESSAGE_SERVER_STR, responder.Address().toString());
        responder.SetReply({200, "<Messages><MessageCount> 3 </MessageCount></Messages>"});
    }
    // A zone set by a test would otherwise carry over to the next one, so it goes back to UTC.
    void TearDown() override {
        QSettings().remove(SUNDREL_GROUP);
        SetTimeZone("UTC");
    }

    static void Store(QString const& key, QVariant const& value) {
        QSettings().setValue(SUNDREL_GROUP + "/" + key, value);
    }

    LoopbackResponder responder;
    // The time a widget reports while no check has been recorded; tests compare with it to see
    // that an answer was not accepted.
    QDateTime before = SundrelWidget::default_datetime;
};

TEST_F(SundrelWidgetTest, IntervalsMatchTheNamesOfThePreferencesList) {
    struct Row {
        int stored;
        int seconds;
    };
    int const day = 86400;
    // Stored values 0 to 3 are list positions for 1, 7, 30 and 180 days. Both 4 and 5 give 0
    // seconds, which means no checks at all, and values outside the list, such as -1 and 9, fall
    // back to one day.
    for (Row const row : {Row{0, day}, Row{1, 7 * day}, Row{2, 30 * day}, Row{3, 180 * day},
                          Row{4, 0}, Row{5, 0}, Row{-1, day}, Row{9, day}}) {
        Store(MESSAGE_CHECK_FREQ_STR, row.stored);
        SundrelWidget widget;
        EXPECT_EQ(widget.GetMessageCheckIntervalSeconds(), row.seconds) << row.stored;
    }
}

// The first check goes out at once; its date is local midnight of 1 January
// 1970 in seconds since then in UTC, the largest unsigned number east of Greenwich.
TEST_F(SundrelWidgetTest, FirstStartChecksAtOnceWithTheDateOfTheTimeZone) {
    struct Row {
        char const* zone;
        char const* date;
    };
    // In a POSIX zone text the number is what must be added to local time to reach UTC. So
    // "<-05>5" puts local midnight at 05:00 UTC, 5 * 3600 = 18000 seconds, while "<+03>-3" puts it
    // three hours before the epoch, where the expected date is 4294967295, or 2^32 - 1.
    for (Row const row : {Row{"<-05>5", "18000"}, Row{"<+03>-3", "4294967295"}, Row{"UTC", "0"}}) {
        SetTimeZone(row.zone);
        // The row before may have had its answer, which makes the next check wait.
        QSettings().remove(SUNDREL_GROUP + "/Last Message Check Time");
        int const sent = int(responder.Requests().size());
        SundrelWidget widget;
        widget.CheckMessages();
        ASSERT_TRUE(responder.WaitForRequests(sent + 1)) << row.zone;
        auto const& request = responder.Requests().last();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, QStringLiteral("/corvanemessaging/CheckMessages.aspx"));
        EXPECT_EQ(request.rawQuery, QByteArray("version=1.0&date=") + row.date + "&35=0.0.0")
            << row.zone;
    }
}

TEST_F(SundrelWidgetTest, AnswerSetsTheCountAndShowsTheBar) {
    struct Row {
        char const* name;
        int status;
        QByteArray body;
        int count;
        bool checked;
    };
    // A count that is no number still counts as an answer and records the check with 0 messages,
    // while missing tags or an error status leave the check time alone. The zero byte row passes
    // its length, 14 + 1 + 1 + 15 = 31, because the text would otherwise end at that byte.
    QList<Row> const rows{
        {"three", 200, "<x><MessageCount> 3 </MessageCount></x>", 3, true},
        {"zero", 200, "<MessageCount>0</MessageCount>", 0, true},
        {"not a number", 200, "<MessageCount>many</MessageCount>", 0, true},
        {"cut at a zero byte", 200, QByteArray("<MessageCount>4\0</MessageCount>", 31), 0, false},
        {"no tags", 200, "<Other>3</Other>", 0, false},
        {"server error", 500, "<MessageCount>3</MessageCount>", 0, false},
    };
    for (Row const& row : rows) {
        QSettings().remove(SUNDREL_GROUP + "/Last Message Check Time");
        responder.SetReply({row.status, row.body});
        int const sent = int(responder.Requests().size());
        SundrelWidget widget;
        widget.CheckMessages();
        ASSERT_TRUE(responder.WaitForRequests(sent + 1)) << row.name;
        if (row.checked) {
            EXPECT_TRUE(WaitUntil([&] { return widget.LastCheckTime() != before; })) << row.name;
        } else {
            // The condition never holds, so this is a plain pause that gives a wrongly accepted
            // answer time to show.
            WaitUntil([] { return false; }, 200);
            EXPECT_EQ(widget.LastCheckTime(), before) << row.name;
        }
        EXPECT_EQ(widget.NewMessageCount(), row.count) << row.name;
        EXPECT_EQ(!widget.isHidden(), row.count > 0) << row.name;
        if (row.count == 3) {
            widget.resize(widget.sizeHint());
            widget.grab().save(OutputPath(QStringLiteral("SundrelWidget.png")));
        }
    }
}

// An answer beyond the bound is refused unread, and the refusal is logged.
TEST_F(SundrelWidgetTest, AnAnswerOverTheBoundIsNotRead) {
    // The count comes first and the padding alone fills the bound, so the body exceeds it by the
    // 30 bytes of the tags and digit. A widget that read only the beginning would show 3.
    responder.SetReply(
        {200, "<MessageCount>3</MessageCount>" + QByteArray(kMaximumReplyBytes, ' ')});
    LogCapture log;
    SundrelWidget widget;
    widget.CheckMessages();
    auto const refusals = [&log] { return log.messages.filter(TooLargeReplyText()).size(); };
    // Also stops once a count appears, so a wrongly read answer fails at once instead of after the
    // full wait.
    EXPECT_TRUE(WaitUntil([&] { return refusals() > 0 || widget.NewMessageCount() != 0; }, 120000));
    EXPECT_EQ(widget.NewMessageCount(), 0);
    EXPECT_EQ(widget.LastCheckTime(), before);
    EXPECT_TRUE(widget.isHidden());
    EXPECT_EQ(refusals(), 1);
}

// The check follows no redirection and gives up a server that makes no
// progress for the stall limit: nothing changes, and the log says why.
TEST_F(SundrelWidgetTest, RedirectionsAndStalledChecksChangeNothingAndAreLogged) {
    // Stands for the target of a redirection. Its count of 5 would show in the widget if one were
    // followed, and its request list must still be empty at the end.
    LoopbackResponder elsewhere;
    elsewhere.SetReply({200, "<MessageCount>5</MessageCount>"});
    std::chrono::seconds const limit(2);
    for (RefusedReply const& c : RefusedReplies(elsewhere.Address("/"), limit)) {
        responder.SetReply(c.reply);
        LogCapture log;
        SundrelWidget widget;
        // Set before the check starts, so that the shorter limit applies to it. The log is
        // captured anew for each case, so a line from an earlier case cannot satisfy the wait.
        widget.SetStallLimit(limit);
        widget.CheckMessages();
        QString const logged = "The message check's answer was not read: " + c.why;
        EXPECT_TRUE(WaitUntil([&] { return log.messages.contains(logged); }))
            << c.name << ": " << log.messages.join(u'\n').toStdString();
        EXPECT_EQ(widget.NewMessageCount(), 0) << c.name;
        EXPECT_EQ(widget.LastCheckTime(), before) << c.name;
        EXPECT_TRUE(widget.isHidden()) << c.name;
    }
    EXPECT_TRUE(elsewhere.Requests().isEmpty());
}

TEST_F(SundrelWidgetTest, NeverChecksButStillShowsAnEarlierAnswer) {
    QDateTime const now = QDateTime::currentDateTime();
    // The last view, three days ago, is older than the last check, two days ago, so the 2 stored
    // messages count as unseen and the bar appears without a request.
    Store("Last Message View Time", now.addDays(-3));
    Store("Last Message Check Time", now.addDays(-2));
    Store("Last New Message Count", 2);
    for (int stored : {4, 5}) {
        Store(MESSAGE_CHECK_FREQ_STR, stored);
        SundrelWidget widget;
        widget.CheckMessages();
        EXPECT_FALSE(widget.isHidden());
    }
    WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(responder.Requests().isEmpty());
}

TEST_F(SundrelWidgetTest, AskingFirstSendsOnlyOnYes) {
    Store(PROMPT_BEFORE_CONNECT_STR, true);
    for (auto const answer : {QMessageBox::No, QMessageBox::Yes}) {
        // Answering No records a check time as well, which would keep the second round from
        // asking.
        QSettings().remove(SUNDREL_GROUP + "/Last Message Check Time");
        QStringList texts;
        QTimer poll;
        // CheckMessages does not return while its box is open, so the timer presses the button
        // from within the box's event loop. Exactly one text must be gathered in each round.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                if (answer == QMessageBox::No)
                    box->grab().save(OutputPath(QStringLiteral("SundrelPrompt.png")));
                box->button(answer)->click();
            }
        });
        poll.start(10);
        SundrelWidget widget;
        QDateTime const asked = QDateTime::currentDateTime();
        widget.CheckMessages();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts[0].startsWith("Would you like to check for new Sundrel messages"));
        // No goes first because the request list must still be empty then; after Yes a single
        // request is enough. A refusal moves the check time to now, with a second of slack in the
        // comparison.
        if (answer == QMessageBox::No) {
            EXPECT_GE(widget.LastCheckTime(), asked.addSecs(-1));
            WaitUntil([] { return false; }, 200);
            EXPECT_TRUE(responder.Requests().isEmpty());
        } else {
            EXPECT_TRUE(responder.WaitForRequests(1));
        }
    }
}

// A clock set back, or a stored time that cannot be read, makes a check due at once.
TEST_F(SundrelWidgetTest, CheckTimeInTheFutureOrUnreadableIsDueAtOnce) {
    for (QVariant const& stored :
         {QVariant(QDateTime::currentDateTime().addDays(30)), QVariant("not a time")}) {
        Store("Last Message Check Time", stored);
        // Frequency 3 is 180 days, so a readable time from the recent past would hold the check
        // back.
        Store(MESSAGE_CHECK_FREQ_STR, 3);
        int const sent = int(responder.Requests().size());
        SundrelWidget widget;
        widget.CheckMessages();
        EXPECT_TRUE(responder.WaitForRequests(sent + 1)) << stored.toString().toStdString();
    }
}

TEST_F(SundrelWidgetTest, LinkOpensTheMessagesPageHidesTheBarAndIsRemembered) {
    BrowserStandIn browser;
    {
        SundrelWidget widget;
        widget.CheckMessages();
        ASSERT_TRUE(WaitUntil([&] { return !widget.isHidden(); }));
        QString const page = widget.GetShowMessagesUrl();
        auto* const link = widget.findChildren<QLabel*>().last();
        emit link->linkActivated(link->text());
        ASSERT_EQ(browser.opened.size(), 1);
        EXPECT_EQ(browser.opened[0].toString(), page);
        EXPECT_EQ(browser.opened[0].path(), QStringLiteral("/corvanemessaging/ShowMessages.aspx"));
        EXPECT_TRUE(widget.isHidden());
        EXPECT_GE(widget.LastViewTime(), widget.LastCheckTime());
    }
    // The next start within the interval keeps the bar hidden.
    Store(MESSAGE_CHECK_FREQ_STR, 1);
    SundrelWidget again;
    // The count of 3 is kept, but the messages were viewed no earlier than they were checked, so
    // the bar stays hidden. With 7 days between checks, the only request is still the first
    // widget's.
    EXPECT_EQ(again.NewMessageCount(), 3);
    again.CheckMessages();
    EXPECT_TRUE(again.isHidden());
    EXPECT_EQ(responder.Requests().size(), 1);
}

TEST_F(SundrelWidgetTest, PlainHttpToAnotherMachineIsNeverSent) {
    Store(SundrelWidget::MESSAGE_SERVER_STR, QStringLiteral("http://example.com"));
    BrowserStandIn browser;
    SundrelWidget widget;
    EXPECT_TRUE(widget.GetCheckMessagesUrl().startsWith("http://example.com/corvanemessaging/"));
    widget.CheckMessages();
    widget.OpenSundrelWebPage(QString());
    EXPECT_TRUE(browser.opened.isEmpty());
}

}  // namespace
}  // namespace velmo::test

#include "SundrelWidgetTest.moc"
