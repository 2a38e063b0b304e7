// The main working window's help menu and pages, its news button, its three
// outputs and leaving it, on a live Velmo look and the program's own host.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <optional>

#include "app/AboutBox.h"
#include "app/BaseGraphicsApplication.h"
#include "camera/VelmoCommandsFixture.h"
#include "framework/SettingsXml.h"
#include "support/WaitUntil.h"

namespace velmo_window_test {
namespace {

// Knows one text of the window, in the window's own context only.
class WindowTranslator : public QTranslator {
public:
    // QTranslator counts as empty until a file is loaded, and installTranslator() returns false
    // for an empty one, so without this override the installing assertion would fail.
    bool isEmpty() const override { return false; }
    QString translate(char const* context, char const* source, char const*, int) const override {
        // Both context and source must match, so the same English text looked up under another
        // class's context stays untranslated.
        if (QByteArrayView(context) == "VelmoDialog" &&
            QByteArrayView(source) == "Unable to open '%1'.") {
            return QStringLiteral("Kann '%1' nicht \u00f6ffnen.");
        }
        // A null string, unlike an empty one, sends Qt on to the next translator and in the end
        // back to the source text.
        return QString();
    }
};

// A separator has no text and so adds an empty string, which keeps the positions in the list equal
// to the action indexes.
QStringList Texts(QMenu const& menu) {
    QStringList texts;
    for (QAction const* const action : menu.actions()) texts << action->text();
    return texts;
}

TEST_F(VelmoCommandsTest, TheHelpMenuOpensTheProductsPagesAndTheAboutBox) {
    Open();
    QMenu* const menu = window->HelpMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Button(CameraWindow::Help)->menu(), menu);
    EXPECT_EQ(menu->title(), "Help");
    EXPECT_EQ(Texts(*menu), QStringList({"Velmo Website...", "Facebook...", "Flickr...",
                                         "Twitter...", "", "About Velmo..."}));
    EXPECT_EQ(menu->actions()[0]->shortcut(), QKeySequence(QKeySequence::HelpContents));
    EXPECT_TRUE(menu->actions()[4]->isSeparator());

    // Actions 0 to 3 are the web pages, 4 is the separator and 5 the About entry. Triggering them
    // in menu order lets the recorded addresses be compared as one ordered list.
    for (int item = 0; item < 4; ++item) menu->actions()[item]->trigger();
    BaseGraphicsApplication const& app = *BaseGraphicsApplication::Instance();
    EXPECT_EQ(prompts.opened, QStringList({app.ProductUrl(), app.FacebookUrl(), app.FlickrUrl(),
                                           app.TwitterUrl()}));
    EXPECT_TRUE(prompts.warnings.isEmpty());

    // From here the recorded opening of a page answers failure, so the same kind of entry that
    // gave no warning above must now give exactly one, naming the full address.
    prompts.openSucceeds = false;
    menu->actions()[3]->trigger();
    EXPECT_EQ(prompts.warnings, QStringList{"Unable to open 'https://twitter.com/VelmoPhoto'."});

    bool aboutShown = false;
    // The timer is queued before the About entry is triggered because the box is modal: the zero
    // timeout fires while the box is up, notes that it is there and accepts it so that trigger()
    // can return.
    QTimer::singleShot(0, [&aboutShown] {
        auto* const box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
        aboutShown = box != nullptr;
        if (box) box->accept();
    });
    menu->actions()[5]->trigger();
    EXPECT_TRUE(aboutShown);
}

// The warning is the window's own text, translated as the window's.
TEST_F(VelmoCommandsTest, APageThatCannotBeOpenedIsReportedInTheWindowsWords) {
    Open();
    WindowTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    prompts.openSucceeds = false;
    window->HelpMenu()->actions()[2]->trigger();
    QCoreApplication::removeTranslator(&translator);
    BaseGraphicsApplication const& app = *BaseGraphicsApplication::Instance();
    // Action 2 is the Flickr page. The German text can appear only if the window looks its warning
    // up in the VelmoDialog context and fills in the address after translating.
    EXPECT_EQ(prompts.warnings,
              QStringList{QStringLiteral("Kann '%1' nicht \u00f6ffnen.").arg(app.FlickrUrl())});
}

TEST_F(VelmoCommandsTest, TheRandomLookForNewPhotosIsAStoredChoice) {
    Open();
    QAction* const randomize = window->RandomizeAction();
    ASSERT_NE(randomize, nullptr);
    EXPECT_TRUE(randomize->isCheckable());
    EXPECT_FALSE(randomize->isChecked());
    EXPECT_FALSE(window->HelpMenu()->actions().contains(randomize));
    // setChecked() emits toggled() but not triggered(), so storing that hangs on triggered() alone
    // would miss this change.
    randomize->setChecked(true);
    EXPECT_TRUE(QSettings().value("FilterDialog/Randomize Initial Parameters").toBool());
    // Open() builds the new window before its assignment destroys the old one, so the old one is
    // dropped first. The second window can then know the choice only from the settings.
    window.reset();
    Open();
    EXPECT_TRUE(window->RandomizeAction()->isChecked());
}

TEST_F(VelmoCommandsTest, TheNewsButtonShowsTheNewsAndOpensTheNotesPage) {
    Open();
    myPushButton* const newsButton = Button(CameraWindow::News);
    // The feed is fetched from the fixture's local responder, whose address SetUp stored. The
    // request and the button's change both arrive through the event loop, hence the two waits.
    ASSERT_TRUE(news.WaitForRequests(1));
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return newsButton->isChecked(); }));
    // The count is 1 because the fixture's feed holds a single item.
    EXPECT_EQ(newsButton->toolTip(), "1 new message available. Click to view.");
    newsButton->click();
    ASSERT_EQ(browser.opened.size(), 1);
    // Neither link in the feed points to this site, so the page opened does not come from the news
    // item itself.
    EXPECT_TRUE(browser.opened[0].startsWith("https://www.facebook.com/"))
        << browser.opened[0].toStdString();
    // Read: nothing new is left, and the button stays up from now on.
    EXPECT_FALSE(newsButton->isChecked());
    EXPECT_FALSE(newsButton->isCheckable());
}

TEST_F(VelmoCommandsTest, TheNewsFeedGoesWithTheWindow) {
    Open();
    // QPointer turns null when its object is destroyed, so the check after the reset never touches
    // a dangling pointer.
    QPointer<RSSFeed> const feed = window->NewsFeed();
    ASSERT_FALSE(feed.isNull());
    window.reset();
    EXPECT_TRUE(feed.isNull());
}

TEST_F(VelmoCommandsTest, AnOutputThatNobodyRegisteredKeepsItsButtonDisabled) {
    // Only Facebook is registered here. TearDown empties all three registrations after each test,
    // so the other two outputs start without a handler.
    auto const facebook = RecordOutput(VelmoOutput::Facebook, true);
    Open();
    EXPECT_FALSE(Button(CameraWindow::SaveToDisk)->isEnabled());
    EXPECT_FALSE(Button(CameraWindow::Flickr)->isEnabled());
    EXPECT_TRUE(Button(CameraWindow::Facebook)->isEnabled());
}

TEST_F(VelmoCommandsTest, OutputsRunOverTheSelectedPhotosOfANonEmptyQueue) {
    auto const save = RecordOutput(VelmoOutput::SaveToDisk, false);
    auto const flickr = RecordOutput(VelmoOutput::Flickr, false);
    auto const facebook = RecordOutput(VelmoOutput::Facebook, false);
    Open();
    // The save and Flickr dialogs open over the active window, which is this one.
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_EQ(QApplication::activeWindow(), window.get());
    for (CameraWindow::Button const button :
         {CameraWindow::SaveToDisk, CameraWindow::Flickr, CameraWindow::Facebook}) {
        EXPECT_TRUE(Button(button)->isEnabled());
        Click(button);
    }
    // With an empty queue the buttons are enabled and clickable, yet no click may reach an output.
    EXPECT_TRUE(save->isEmpty() && flickr->isEmpty() && facebook->isEmpty());

    QList<int> const ids = Queue(Photos(3));
    // Leaving out the middle row shows that the selection is passed on: of three queued photos the
    // outputs get ids[0] and ids[2], while the queued count stays 3.
    SelectRows({0, 2});
    Click(CameraWindow::SaveToDisk);
    Click(CameraWindow::Flickr);
    Click(CameraWindow::Facebook);
    for (auto const& calls : {save, flickr, facebook}) {
        ASSERT_EQ(calls->size(), 1);
        EXPECT_EQ(calls->first().ids, QList<int>({ids[0], ids[2]}));
        EXPECT_EQ(calls->first().queued, 3);
    }
    EXPECT_EQ(save->first().parent, window.get());
    EXPECT_EQ(flickr->first().parent, window.get());
    EXPECT_EQ(facebook->first().parent, window.get());
    // The save renders the stored look: the window saved its state first.
    EXPECT_FALSE(QSettings().value("FilterDialog/ColorFilm/last used").toString().isEmpty());
}

// Exit asks before discarding a look that no output has covered; the answer
// Cancel keeps the window open. Closing the window from the window system
// (its close button, Alt+F4) takes the same road and asks only once.
TEST_F(VelmoCommandsTest, ExitWarnsOnlyWhileChangesAreUnsaved) {
    // outputCoversAll has three states: unset means that no output is registered or clicked, false
    // that the output left photos out, true that it covered them all. Where asked is false, the
    // discard answer has no effect.
    struct Case {
        char const* name;
        int photos;
        std::optional<bool> outputCoversAll;
        bool discard;
        bool asked;
        bool closes;
    };
    Case const cases[] = {Case{"no photo", 0, std::nullopt, false, false, true},
                          Case{"unsaved, cancel", 2, std::nullopt, false, true, false},
                          Case{"unsaved, discard", 2, std::nullopt, true, true, true},
                          Case{"some saved", 2, false, false, true, false},
                          Case{"all saved", 2, true, false, false, true}};
    // Each of the five cases runs once per way of closing, so every round must leave the queue,
    // the settings and the output as the next one expects them.
    for (bool const byWindowSystem : {false, true}) {
        SCOPED_TRACE(byWindowSystem ? "closed by the window system" : "Exit button");
        for (Case const& test : cases) {
            SCOPED_TRACE(test.name);
            QSettings().remove(QStringLiteral("FilterDialog"));
            // The output is registered before the window opens, since a button without an output
            // is disabled and click() does nothing on a disabled button.
            if (test.outputCoversAll) RecordOutput(VelmoOutput::SaveToDisk, *test.outputCoversAll);
            Open();
            window->show();
            if (test.photos > 0) Queue(Photos(test.photos));
            if (test.outputCoversAll) Click(CameraWindow::SaveToDisk);
            // Clicking the output has already stored the window's state. Removing it again makes
            // sure that the look read back below was written by the closing.
            QSettings().remove(QStringLiteral("FilterDialog"));
            prompts.discardQuestions.clear();
            prompts.discard = test.discard;

            if (byWindowSystem) {
                // close() reports whether the window accepted the close event. The Exit button
                // gives no such answer, so for both ways the visibility is checked below.
                EXPECT_EQ(window->close(), test.closes);
            } else {
                Click(CameraWindow::Exit);
            }
            // Comparing the whole list also catches a second question, not just a missing one.
            EXPECT_EQ(prompts.discardQuestions,
                      test.asked ? QStringList{"Some changes have not been saved and will be "
                                               "discarded."}
                                 : QStringList());
            EXPECT_EQ(window->isVisible(), !test.closes);
            if (test.closes) {
                EXPECT_EQ(window->result(), QDialog::Rejected);
                // The state is saved as when the window is accepted, the look
                // marked modified so that it is never reloaded over.
                QString const stored =
                    QSettings().value("FilterDialog/ColorFilm/last used").toString();
                FilterParameters look;
                ASSERT_NE(SettingsXml(), nullptr);
                SettingsXml()->ReadSettingsFromXMLString(stored, look);
                EXPECT_TRUE(look.GetParameter<bool>("SEmo"_key));
            }
            window.reset();
            QList<int> queued = host.GetAllIDs();
            // The "no photo" case runs again in the second pass and needs an empty queue, or it
            // would be asked about photos left from an earlier case.
            host.removeFiles(queued);
            RegisterVelmoOutput(VelmoOutput::SaveToDisk, {});
        }
    }
}

}  // namespace
}  // namespace velmo_window_test
