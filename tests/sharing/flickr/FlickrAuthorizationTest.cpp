/*
 * Runs the Flickr upload dialog against the fixture's recorded service, browser, secret store and
 * message boxes, and checks how it reaches a usable form or gives up. Constructing a
 * ToFlickrDialog is enough to start the flow, so settings, stored token and canned replies have to
 * be in place before that. The flow then advances while WaitUntil runs the event loop, after which
 * the tests compare the recorded calls, boxes and opened pages with the expected ones. The
 * remaining tests cover the form itself: restored choices, group membership, and missing keys or
 * group ID.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <optional>

#include "FlickrFixture.h"
#include "platform/DataFolders.h"
#include "sharing/FlickrUploadCommand.h"
#include "sharing/SelectingFiles.h"
#include "support/OutputPath.h"

namespace flickr_test {
namespace {

using AuthorizationTest = FlickrTest;

// Runs the event loop until the dialog has finished; its result code, or -1.
int Finish(QDialog& dialog) {
    bool finished = false;
    // Connected before the event loop runs. A dialog that had already finished in its constructor
    // would be missed here and reported as -1 after the full wait.
    QObject::connect(&dialog, &QDialog::finished, [&finished] { finished = true; });
    WaitUntil([&] { return finished; }, kPatience);
    // QDialog::Rejected is 0 and Accepted is 1, so -1 cannot be mistaken for either when the wait
    // runs out.
    return finished ? dialog.result() : -1;
}

TEST_F(AuthorizationTest, WithoutATokenTheBrowserAuthorisesAndTheTokenGoesToTheSecretStore) {
    QList<int> const ids = Queue(Photos(2));
    ToFlickrDialog dialog(nullptr, ids.mid(0, 1));
    auto* const upload = Child<QPushButton>(dialog, "upload");
    // Checked before the event loop has run: a new dialog must not allow an upload until the token
    // has been checked.
    EXPECT_FALSE(upload->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return upload->isEnabled(); }, kPatience));
    // The button may be enabled before both list requests are out, so this waits for the full
    // count: frob, token, check and two lists make 5.
    ASSERT_TRUE(WaitUntil([&] { return service.calls.size() == 5; }, kPatience));

    EXPECT_EQ(service.calls.mid(0, 3),
              QStringList({"flickr.auth.getFrob", "flickr.auth.getToken frob=F1",
                           "flickr.auth.checkToken"}));
    // The two list requests are compared as a set because their order does not matter, while the
    // three calls before them must come in sequence.
    EXPECT_EQ(QSet<QString>(service.calls.begin() + 3, service.calls.end()),
              QSet<QString>({"flickr.photosets.getList", "flickr.groups.pools.getGroups"}));
    ASSERT_EQ(browser.opened.size(), 1);
    QUrl const page = browser.opened[0];
    EXPECT_EQ(page.path(), QStringLiteral("/services/auth/"));
    EXPECT_EQ(QUrlQuery(page).queryItemValue("frob"), QStringLiteral("F1"));
    EXPECT_EQ(QUrlQuery(page).queryItemValue("perms"), QStringLiteral("write"));
    // Boxes are recorded as title, " | ", then text. The second box has an empty title, so its
    // entry begins with the separator.
    EXPECT_EQ(prompts.boxes,
              QStringList({"Authorize for Flickr Access | You need to authorize this product on "
                           "Flickr so it can upload your photos.\nPress OK to launch the "
                           "authorization or Cancel to go back.",
                           " | Press Ok button when you have completed authorization through web "
                           "browser"}));

    // The token is kept by the secret store alone; the settings hold the user's name.
    EXPECT_EQ(secrets.secrets.value(ToFlickrDialog::TOKEN_SECRET_KEY), QStringLiteral("TOKEN1"));
    QSettings settings;
    // Writes pending values out, so that the file read below is current and the missing token is
    // not just a value still waiting to be saved.
    settings.sync();
    EXPECT_EQ(settings.value("Flickr/username").toString(), QStringLiteral("ana"));
    QFile file(settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("TOKEN1"));
    EXPECT_EQ(Child<QLabel>(dialog, "userName")->text(), QStringLiteral("ana"));
    EXPECT_TRUE(upload->isDefault());
}

TEST_F(AuthorizationTest, WithoutASecretStoreTheTokenLastsTheSessionAndTheUserIsTold) {
    secrets.keeps = false;
    ToFlickrDialog dialog(nullptr, {});
    ASSERT_TRUE(
        WaitUntil([&] { return Child<QPushButton>(dialog, "upload")->isEnabled(); }, kPatience));
    // The two authorization boxes take indexes 0 and 1, which leaves the notice at 2. The
    // assertion also guards the indexing that follows.
    ASSERT_EQ(prompts.boxes.size(), 3);
    EXPECT_TRUE(prompts.boxes[2].startsWith("Velmo | No secret store is available"))
        << prompts.boxes[2].toStdString();
    // The token is handed to the store even when it does not keep secrets.
    EXPECT_EQ(secrets.secrets.value(ToFlickrDialog::TOKEN_SECRET_KEY), QStringLiteral("TOKEN1"));
}

TEST_F(AuthorizationTest, RefusingTheQuestionClosesAtOnceSendingNothing) {
    // Every box is answered with Cancel, so the first question already ends the flow.
    prompts.answer = [](QString const&, QString const&) { return QMessageBox::Cancel; };
    QSettings().setValue("Flickr/Public", false);
    {
        // The inner scope destroys the dialog before the settings are read, so choices saved
        // either on closing or on destruction are counted.
        ToFlickrDialog dialog(nullptr, {});
        // Typed before the event loop runs, and so before the question is refused. The text must
        // survive although nothing was uploaded.
        Child<QLineEdit>(dialog, "tags")->setText("beach");
        EXPECT_EQ(Finish(dialog), int(QDialog::Rejected));
    }
    EXPECT_TRUE(service.calls.isEmpty());
    EXPECT_TRUE(browser.opened.isEmpty());
    // The form's choices are still kept.
    EXPECT_EQ(QSettings().value("Flickr/tags").toString(), QStringLiteral("beach"));
    EXPECT_FALSE(QSettings().value("Flickr/Public").toBool());
}

// A stored token the service refuses, or one that may only read: the user
// is asked to try again; Yes forgets it and goes through the browser.
TEST_F(AuthorizationTest, ARefusedTokenAsksToTryAgain) {
    // The first case is a failure reply whose message is quoted as it came. The second is a
    // successful reply granting only "read", for which the dialog supplies its own wording.
    struct Case {
        QByteArray reply;
        char const* quoted;
    } const cases[] = {
        {Fail(98, "Invalid auth token"), "Invalid auth token"},
        {Ok("<auth>\n<token>TOKEN1</token>\n<perms>read</perms>\n</auth>"),
         "Not authorized to write."},
    };
    for (Case const& c : cases) {
        // The fixture lives through both passes, so the records are emptied; otherwise the count
        // of 6 and the box at index 0 would include the previous pass.
        service.calls.clear();
        prompts.boxes.clear();
        browser.opened.clear();
        // Only the stored token's check is refused.
        service.nextReplies["flickr.auth.checkToken"] = {c.reply};
        StoreToken();
        QSettings().setValue("Flickr/username", "old");
        // The refusal forgets the old name before the new token is fetched,
        // whose answer stores the new one.
        std::optional<bool> nameAtTheNewToken;
        // Samples the setting at the moment the new token is requested. The optional stays empty
        // if that request never comes, which the assertion below tells apart from a name that was
        // forgotten.
        service.onCall = [&](QString const& call) {
            if (call.startsWith("flickr.auth.getToken"))
                nameAtTheNewToken = QSettings().contains("Flickr/username");
        };
        ToFlickrDialog dialog(nullptr, {});
        // The lists the checked token asks for come last.
        ASSERT_TRUE(WaitUntil([&] { return service.calls.size() == 6; }, kPatience));
        EXPECT_EQ(prompts.boxes.value(0), QCoreApplication::applicationName() +
                                              " | Failed to authenticate with Flickr.\n\"" +
                                              c.quoted + "\"\nDo you want to try again?");
        ASSERT_TRUE(nameAtTheNewToken.has_value());
        EXPECT_FALSE(*nameAtTheNewToken);
        EXPECT_EQ(QSettings().value("Flickr/username").toString(), QStringLiteral("ana"));
        EXPECT_TRUE(Child<QPushButton>(dialog, "upload")->isEnabled());
        // These four calls are ordered: the refused check, a new frob, its token, and the check of
        // that token. The two list requests bring the total to 6 and are not compared here.
        EXPECT_EQ(service.calls.mid(0, 4),
                  QStringList({"flickr.auth.checkToken", "flickr.auth.getFrob",
                               "flickr.auth.getToken frob=F1", "flickr.auth.checkToken"}));
        EXPECT_EQ(browser.opened.size(), 1);
        // The callback refers to this pass's local variable, so it is removed before that variable
        // goes out of scope.
        service.onCall = nullptr;
    }
}

// A check the service fails is described by its status: the token, part of
// the request's address, is in no box and no log line.
TEST_F(AuthorizationTest, AFailedCheckNamesTheStatusAndNeverTheToken) {
    struct Case {
        int status;
        char const* described;
    } const cases[] = {{500, "HTTP status 500 (Internal Server Error)"},
                       {403, "HTTP status 403 (Forbidden)"}};
    // Answering No to the retry question ends the dialog, so one box per case is expected.
    prompts.answer = [](QString const&, QString const&) { return QMessageBox::No; };
    for (Case const& c : cases) {
        prompts.boxes.clear();
        service.statuses.insert("flickr.auth.checkToken", c.status);
        StoreToken();
        // Created before the dialog and read after its destruction, so log lines from its whole
        // life are searched for the token.
        LogCapture log;
        {
            ToFlickrDialog dialog(nullptr, {});
            EXPECT_EQ(Finish(dialog), int(QDialog::Rejected));
        }
        ASSERT_EQ(prompts.boxes.size(), 1) << c.status;
        EXPECT_TRUE(prompts.boxes[0].contains(QString::fromLatin1(c.described)))
            << prompts.boxes[0].toStdString();
        for (QString const& shown : prompts.boxes + log.messages) {
            EXPECT_FALSE(shown.contains("TOKEN1")) << shown.toStdString();
        }
    }
    // Shows that the token really was in the request's query; without this, its absence from boxes
    // and log would prove little.
    EXPECT_TRUE(service.responder.Requests().last().query.hasQueryItem("auth_token"));
}

TEST_F(AuthorizationTest, AFailedFrobEndsTheDialogWithAnError) {
    service.replies.insert("flickr.auth.getFrob", Fail(100, "Invalid API Key"));
    ToFlickrDialog dialog(nullptr, {});
    EXPECT_EQ(Finish(dialog), int(QDialog::Rejected));
    // Box 0 is the question asking for authorization, so the error is at index 1. The browser
    // stays closed because the page address needs the frob that was refused.
    EXPECT_EQ(prompts.boxes.value(1),
              QStringLiteral("Error in Flickr Upload | getFrob:Invalid API Key.\n Please try "
                             "again.\n"));
    EXPECT_TRUE(browser.opened.isEmpty());
}

TEST_F(AuthorizationTest, TheListsFillTheFormWithTheStoredChoices) {
    QSettings settings;
    settings.setValue("Flickr/Photoset", "Trip");
    // The size is stored as a position in the list, unlike the photoset, which is stored by title.
    // Position 1 holds 1600, as checked below.
    settings.setValue("Flickr/resizeIndex", 1);
    settings.setValue("Flickr/Process Selection", false);
    settings.setValue("Flickr/username", "ana");
    QList<int> const ids = Queue(Photos(3));
    // One of the three queued photos is passed as the selection, which gives "1 selected out of 3
    // pictures" below.
    auto const dialog = ReadyDialog(ids.mid(0, 1));
    auto* const sets = Child<QComboBox>(*dialog, "photoset");
    ASSERT_EQ(sets->count(), 2);
    EXPECT_EQ(sets->itemText(0), QStringLiteral("Summer"));
    EXPECT_EQ(sets->itemData(1).toString(), QStringLiteral("s2"));
    // The stored title is matched to its list entry, "s2" at index 1, and not merely shown as
    // typed text.
    EXPECT_EQ(sets->currentIndex(), 1);
    EXPECT_EQ(sets->currentText(), QStringLiteral("Trip"));
    EXPECT_EQ(Child<QComboBox>(*dialog, "size")->currentData().toInt(), 1600);
    EXPECT_EQ(Child<QLabel>(*dialog, "userName")->text(), QStringLiteral("ana"));
    // isHidden reports an explicit hide and so works on a dialog not shown yet, where isVisible
    // would be false for every child.
    EXPECT_FALSE(Child<QCheckBox>(*dialog, "groupPool")->isHidden());
    EXPECT_TRUE(Child<QLabel>(*dialog, "joinGroup")->isHidden());
    auto* const scope = Child<SelectingFiles>(*dialog, "selectingFiles");
    EXPECT_TRUE(scope->AllPicturesButton()->isChecked());
    EXPECT_EQ(scope->SelectedPicturesButton()->text(),
              QStringLiteral("1 selected out of 3 pictures"));
    EXPECT_FALSE(dialog->SelectedFileOnly());
    dialog->show();
    dialog->grab().save(velmo::test::OutputPath(QStringLiteral("flickr_dialog_ready.png")));
}

// The token is kept apart from the settings file and may outlast the name
// kept there: the token check's answer names the user again.
TEST_F(AuthorizationTest, AKeptTokenWithoutAStoredNameShowsTheNameTheServiceGives) {
    QList<int> const ids = Queue(Photos(1));
    auto const dialog = ReadyDialog(ids);
    EXPECT_EQ(Child<QLabel>(*dialog, "userName")->text(), QStringLiteral("ana"));
    EXPECT_EQ(QSettings().value("Flickr/username").toString(), QStringLiteral("ana"));
}

TEST_F(AuthorizationTest, ListsThatDoNotPairLeaveTheStoredNameAndTheJoinLinkPollsForMembership) {
    QSettings().setValue("Flickr/Photoset", "Holidays");
    // The second photoset has no title, so two ids face one title. The reply cannot be paired, and
    // the list stays empty instead of offering a wrong id.
    service.replies.insert("flickr.photosets.getList",
                           Ok("<photosets>\n<photoset id=\"s1\">\n<title>Summer</title>\n"
                              "</photoset>\n<photoset id=\"s2\" />\n</photosets>"));
    // This group is not kGroupId, so the user counts as no member: the join link appears and the
    // pool checkbox stays hidden.
    service.replies.insert("flickr.groups.pools.getGroups",
                           Ok("<groups>\n<group nsid=\"1@N1\" />\n</groups>"));
    StoreToken();
    ToFlickrDialog dialog(nullptr, {});
    auto* const pool = Child<QCheckBox>(dialog, "groupPool");
    auto* const join = Child<QLabel>(dialog, "joinGroup");
    auto* const sets = Child<QComboBox>(dialog, "photoset");
    ASSERT_TRUE(
        WaitUntil([&] { return !join->isHidden() && service.calls.size() == 3; }, kPatience));
    // With no entries in the list, the stored name can only be standing in the box's editable
    // text.
    ASSERT_TRUE(WaitUntil([&] { return sets->currentText() == "Holidays"; }, kPatience));
    EXPECT_EQ(sets->count(), 0);
    EXPECT_TRUE(pool->isHidden());

    // The user joins in the browser; the next poll sees it.
    service.replies.insert(
        "flickr.groups.pools.getGroups",
        Ok("<groups>\n<group nsid=\"" + kGroupId.toLatin1() + "\" />\n</groups>"));
    // Stands in for a click on the link. The membership reply is replaced first, so that the poll
    // this starts already finds the group.
    emit join->linkActivated(QStringLiteral("https://www.flickr.com/groups/x/"));
    EXPECT_EQ(browser.opened.value(0), QUrl("https://www.flickr.com/groups/x/"));
    ASSERT_TRUE(WaitUntil([&] { return !pool->isHidden(); }, kPatience));
    EXPECT_TRUE(join->isHidden());
    // One request came when the form loaded and one from polling, so the first answer that names
    // the group is enough.
    EXPECT_EQ(service.calls.count("flickr.groups.pools.getGroups"), 2);
}

// Without the application's keys the Flickr button says once what to fill
// in, and where, before anything else: no question, no dialog, no request.
TEST_F(AuthorizationTest, WithoutKeysTheButtonNamesTheSettingsToFillInAndAsksNothingElse) {
    int runs = 0;
    // Replaces the running of a dialog with a counter, so a dialog opened by mistake is noticed
    // and does not block the test.
    prompts.runDialog = [&runs](QDialog&) {
        ++runs;
        return int(QDialog::Rejected);
    };
    QList<int> const ids = Queue(Photos(1));
    QSettings().remove("Flickr/API Key");
    QSettings().remove("Flickr/Group ID");
    EXPECT_FALSE(RunFlickrUpload(nullptr, ids));
    ASSERT_EQ(prompts.boxes.size(), 1) << prompts.boxes.join("\n").toStdString();
    QString const box = prompts.boxes[0];
    for (QString const part :
         {"Velmo | Uploading to Flickr is not set up yet.", "[Flickr]", "API Key", "Group ID"}) {
        EXPECT_TRUE(box.contains(part)) << part.toStdString();
    }
    EXPECT_TRUE(box.contains(QSettings().fileName())) << box.toStdString();
    // The shared secret was not removed above, so the box must name just the settings that are
    // missing.
    EXPECT_FALSE(box.contains("Shared Secret"));
    // The box says by itself where the keys come from, and names the README
    // where the install step puts it.
    EXPECT_TRUE(
        box.contains("register an application of your own with Flickr to get them. "
                     "Then quit Velmo"))
        << box.toStdString();
    QString const readme = platform::InstalledReadmePath();
    EXPECT_TRUE(readme.endsWith("/share/doc/velmo/README.md")) << readme.toStdString();
    EXPECT_TRUE(box.endsWith("The README, installed as " + readme + ", tells more."))
        << box.toStdString();
    EXPECT_EQ(runs, 0);
    // The condition is never true, so this runs the event loop for the whole 200 and gives a late
    // request the chance to show up.
    WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(service.calls.isEmpty());
    EXPECT_TRUE(browser.opened.isEmpty());
}

// Without a group the form offers no group links and never asks for the
// membership, not even while a run goes on.
TEST_F(AuthorizationTest, WithoutAGroupIdNoGroupLinkShowsAndNoMembershipIsAsked) {
    QSettings().remove("Flickr/Group ID");
    QList<int> const ids = Queue(Photos(1));
    StoreToken();
    ToFlickrDialog dialog(nullptr, ids);
    auto* const upload = Child<QPushButton>(dialog, "upload");
    auto* const sets = Child<QComboBox>(dialog, "photoset");
    // Waits for the photosets as well as the button, because a list arriving later could put a
    // title back into the box cleared next.
    ASSERT_TRUE(WaitUntil([&] { return upload->isEnabled() && sets->count() > 0; }, kPatience));
    sets->setEditText(QString());
    dialog.show();
    upload->click();
    auto* const bar = Child<QProgressBar>(dialog, "progress");
    ASSERT_TRUE(WaitUntil([&] { return bar->format() == "Done"; }, kPatience));
    // Keeps the event loop going after the run is done, so a delayed membership poll would still
    // be caught by the count below.
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(service.calls.filter("getGroups").size(), 0)
        << service.calls.join("\n").toStdString();
    EXPECT_TRUE(Child<QLabel>(dialog, "joinGroup")->isHidden());
    EXPECT_TRUE(Child<QLabel>(dialog, "othersLink")->isHidden());
    EXPECT_TRUE(Child<QCheckBox>(dialog, "groupPool")->isHidden());
    EXPECT_TRUE(
        dialog.grab().save(velmo::test::OutputPath(QStringLiteral("flickr_dialog_no_group.png"))));
}

}  // namespace
}  // namespace flickr_test
