#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <functional>

#include "StandInCurl.h"
#include "framework/InvertFilter.h"
#include "framework/support/LiveFilterKit.h"
#include "framework/support/ModalBoxes.h"
#include "host/StandaloneHostAdapter.h"
#include "platform/ServiceReply.h"
#include "sharing/FacebookOutput.h"
#include "sharing/SecretStore.h"
#include "sharing/ToFacebookDialog.h"
#include "sharing/UploadPrompts.h"
#include "support/LoopbackResponder.h"
#include "support/OutputPath.h"

namespace velmo::test {
namespace {

// The dialog with its message boxes answered and its render driven by the test.
class TestDialog : public ToFacebookDialog {
public:
    using ToFacebookDialog::ToFacebookDialog;

    struct Message {
        QString title;
        QString text;
    };
    QList<Message> messages;
    // With No, a failed token test closes the dialog instead of starting another attempt, which
    // lets the tests wait for it to be hidden.
    QMessageBox::StandardButton answer = QMessageBox::No;
    // Left empty, a requested render does nothing and the run never gets its photos.
    std::function<void(TestDialog&, QList<int> const&)> render;
    QList<QUrl> opened;
    // Shows the program's own boxes besides recording them.
    bool liveBoxes = false;

protected:
    QMessageBox::StandardButton Inform(QString const& title, QString const& text,
                                       QMessageBox::StandardButtons buttons) override {
        // The message is recorded in both modes. With live boxes the real box supplies the result
        // and the preset answer is not used.
        messages.append({title, text});
        if (liveBoxes) return ToFacebookDialog::Inform(title, text, buttons);
        return answer;
    }
    // Answers as a user who cancels, and leaves the text passed in as it was.
    bool AskText(QString const&, QString const&, QString&) override { return false; }
    void RenderPhotos(QList<int> const& ids) override {
        if (render) render(*this, ids);
    }
    void OpenInBrowser(QUrl const& address) override { opened.append(address); }
};

template <class T>
T* Find(QWidget& dialog, QString const& text) {
    // The text must match exactly, and the first match wins. Hidden widgets are found as well, so
    // tests check visibility separately.
    for (T* const widget : dialog.findChildren<T*>())
        if (widget->text() == text) return widget;
    return nullptr;
}

// The dialog over a live filter object whose host has four photos queued,
// under the product's own name.
class ToFacebookDialogTest : public testing::Test {
protected:
    static constexpr int kInvertKind = 95;

    void SetUp() override {
        SetProductIdentity(&identity);
        GeneralFilter::RegisterFilterKind(
            kInvertKind, [] { return std::make_shared<framework_test::InvertFilter>(); });
        live = CreateGeneralFilter(&host, kInvertKind);
        ASSERT_NE(live, nullptr);
        // These files are never written: the tests need only their number, four, as the size of
        // the queue. Photos that are really read come from Photo().
        host.addFiles({sources.filePath("q1.jpg"), sources.filePath("q2.jpg"),
                       sources.filePath("q3.jpg"), sources.filePath("q4.jpg")});
        SetSecretStore(&secrets);
        QSettings settings;
        // Clears everything stored, so that no album, name or address from another test leaks into
        // this one.
        settings.remove(QString());
        settings.beginGroup(FACEBOOK_GROUP);
        settings.setValue(FACEBOOK_APP_ID_STR, "123456789012345");
        settings.setValue(FACEBOOK_GRAPH_ADDRESS_STR, responder.Address(QString()).toString());
        settings.setValue(FACEBOOK_WEB_ADDRESS_STR, "https://www.example.test");
        // The replies are read from the fixture's fields at each request, so a test may change
        // them after SetUp. Any POST other than to /me counts as album creation, and everything
        // left over gets the list of two albums, with ids 7 and 8.
        responder.SetHandler([this](LoopbackResponder::Request const& request) {
            LoopbackResponder::Reply reply{200, {}, "application/json"};
            if (request.path == u"/me") {
                reply.status = meStatus;
                reply.body = meReply;
            } else if (request.method == "POST") {
                reply.status = albumStatus;
                reply.body = albumReply;
            } else {
                reply.body = R"({"data":[{"id":"7","name":"Trips"},{"id":"8","name":"Home"}]})";
            }
            return reply;
        });
    }
    void TearDown() override {
        // The store is a member of the fixture, so the program must let go of it before the
        // fixture is destroyed.
        SetSecretStore(nullptr);
        QSettings().remove(QString());
        // The filter object was created over the host, so it is deleted while the host is still
        // whole.
        DeleteGeneralFilter(live);
        host.DestroyImagePyramid();
        SetProductIdentity(nullptr);
    }

    // Stores the token in the secret store and only the user's name in the settings. It must run
    // before the dialog is constructed, or the dialog opens on the sign-in page.
    void SignedIn() {
        secrets.Write(FACEBOOK_TOKEN_SECRET, QStringLiteral("the-token"));
        QSettings settings;
        settings.setValue(FACEBOOK_GROUP + "/" + FACEBOOK_NAME_STR, "Ann Lee");
    }
    // The button is enabled only after the token test succeeds, so this doubles as the sign that
    // sign-in is complete.
    static bool UploadReady(QWidget& dialog) {
        QPushButton* const upload = Find<QPushButton>(dialog, "Upload");
        return upload && upload->isEnabled();
    }
    // A JPEG of the size, named as given.
    QString Photo(QString const& name, int width, int height) {
        QString const path = sources.filePath(name);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(90, 140, 200));
        image.save(path, "JPG");
        return path;
    }
    // The engine's calls for each photo; an empty size fails its render.
    static void RenderAs(TestDialog& dialog, QStringList const& paths, QList<bool> const& fails) {
        // Follows the order of a real run: one opening call, then for each photo the announcement,
        // the read and the result, then one closing call.
        dialog.BeginRenderingAllImages(paths);
        QString messages;
        for (int i = 0; i < paths.size(); ++i) {
            dialog.WillRenderImage(i, paths[i], FilterParametersMap());
            PixelOrganization organization;
            IntRect layer, document, selection;
            auto const buffer =
                dialog.ReadImage(messages, organization, layer, document, selection);
            // value() gives false past the end of the list, so an empty list means that no photo
            // fails.
            if (fails.value(i)) {
                dialog.FinishedRenderingImage(nullptr, kZkFailed, messages);
            } else {
                // The buffer just read is handed back as the result, so the uploaded picture is
                // the source picture with no filter applied.
                dialog.FinishedRenderingImage(buffer, kZkSuccess, messages);
            }
        }
        dialog.FinishedRenderingAllImages(messages);
    }

    framework_test::TestProductIdentity identity;
    StandaloneHostAdapter host;
    IGeneralFilter* live = nullptr;
    LoopbackResponder responder{LoopbackResponder::Certificate::Trusted};
    SessionSecretStore secrets;
    // These replies and statuses are the fixture's controls over the service: the first pair
    // answers the token test, the second pair the album creation.
    QByteArray meReply = R"({"name":"Ann Lee","id":"42"})";
    int meStatus = 200;
    QByteArray albumReply = R"({"id":"new-album"})";
    int albumStatus = 200;
    QTemporaryDir sources;
};

TEST_F(ToFacebookDialogTest, ASignedInUserSeesTheFormAndUploadWaitsForTheTokenTest) {
    SignedIn();
    // This name is in neither of the service's albums, so the test shows that a remembered album
    // survives the arrival of the list.
    QSettings().setValue(FACEBOOK_GROUP + "/" + FACEBOOK_ALBUM_STR, "Holidays");
    TestDialog dialog(nullptr, {1, 2});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), u"Velmo: Upload to Facebook");
    EXPECT_NE(Find<QRadioButton>(dialog, "2 selected out of 4 pictures"), nullptr);
    EXPECT_NE(Find<QLabel>(dialog, "Ann Lee"), nullptr);
    // No events have been processed since the dialog was built, so the reply cannot have been
    // handled yet and the button must still be disabled.
    EXPECT_FALSE(UploadReady(dialog));
    ASSERT_TRUE(WaitUntil([&] { return UploadReady(dialog); }));
    EXPECT_TRUE(Find<QPushButton>(dialog, "Upload")->isDefault());
    auto* const albums = dialog.findChildren<QComboBox*>().first();
    // The album list comes in a reply of its own, so an enabled button does not mean that the list
    // is filled.
    ASSERT_TRUE(WaitUntil([&] { return albums->count() == 2; }));
    EXPECT_EQ(albums->itemText(0), u"Trips");
    EXPECT_EQ(albums->itemData(1).toString(), u"8");
    EXPECT_EQ(albums->currentText(), u"Holidays");
    EXPECT_EQ(responder.Requests().first().rawQuery, "access_token=the-token");
    EXPECT_TRUE(dialog.messages.isEmpty());
    EXPECT_TRUE(dialog.grab().save(OutputPath("ToFacebookDialog.png")));
}

TEST_F(ToFacebookDialogTest, WithoutATokenTheLoginViewOpensAndASignInKeepsTheTokenSecret) {
    TestDialog dialog(nullptr, {1});
    dialog.show();
    // The pointer is fetched once and kept, since the button exists throughout and only its
    // visibility changes.
    auto* const stop = Find<QPushButton>(dialog, "Stop Authorization");
    QCoreApplication::processEvents();  // the sign-in starts from the event loop
    EXPECT_TRUE(stop->isVisible());
    EXPECT_TRUE(dialog.grab().save(OutputPath("ToFacebookDialog-login.png")));
    EXPECT_FALSE(Find<QPushButton>(dialog, "Upload")->isVisible());

    // An address without a token, such as the login page itself, must not start a token test.
    dialog.urlHasChanged(QUrl("https://www.example.test/login.php"));
    EXPECT_TRUE(responder.Requests().isEmpty());
    // The token sits in the part after the # and ends at the &, giving "fresh-token". The address
    // uses http although the configured one uses https, and the sign-in is accepted all the same.
    dialog.urlHasChanged(
        QUrl("http://www.example.test/connect/"
             "login_success.html#access_token=fresh-token&expires_in=0"));
    ASSERT_TRUE(WaitUntil([&] { return UploadReady(dialog); }));
    EXPECT_EQ(secrets.Read(FACEBOOK_TOKEN_SECRET), u"fresh-token");
    EXPECT_FALSE(stop->isVisible());
    EXPECT_NE(Find<QLabel>(dialog, "Ann Lee"), nullptr);
    QSettings settings;
    settings.sync();
    // The settings file is searched as raw bytes after a sync, so the token would be found under
    // whatever key it had been stored.
    QFile file(settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("fresh-token"));
}

TEST_F(ToFacebookDialogTest, ARefusedTokenAsksAgainAndNoEndsTheDialog) {
    // A status of 200 is no proof of success: the first reply carries a name and an id but also an
    // error_reason, and must be refused. The last has an empty body, so the text falls back to
    // "Unknown Error." without quotes.
    struct Case {
        int status;
        QByteArray reply;
        char const* text;
    } const cases[] = {
        {200, R"({"error_reason":"expired","name":"Ann","id":"42"})",
         "Failed to authenticate with Facebook.\n\"expired\"\nDo you want to try again?"},
        // The service's refusals by status are failures the user hears of.
        {400, R"({"error":{"message":"Invalid OAuth access token.","code":190}})",
         "Failed to authenticate with Facebook.\n\"Invalid OAuth access token.\"\n"
         "Do you want to try again?"},
        {401, "",
         "Failed to authenticate with Facebook.\nUnknown Error.\nDo you want to try again?"},
    };
    for (Case const& c : cases) {
        // Signs in again for each case, so that none depends on what the previous dialog did with
        // the refused token.
        SignedIn();
        meStatus = c.status;
        meReply = c.reply;
        TestDialog dialog(nullptr, {1});
        dialog.show();
        ASSERT_TRUE(WaitUntil([&] { return dialog.isHidden(); })) << c.status;
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        ASSERT_EQ(dialog.messages.size(), 1) << c.status;
        EXPECT_EQ(dialog.messages[0].text, QString::fromLatin1(c.text));
        EXPECT_FALSE(UploadReady(dialog));
    }
}

// However the token test ends, the dialog says why and asks whether to try
// again: no way of failing leaves it without a word.
TEST_F(ToFacebookDialogTest, EveryWayTheTokenTestFailsIsShown) {
    // Serves both as the limit given to each dialog and as the one named in the expected texts. It
    // is short because the silent cases wait it out in full.
    std::chrono::seconds const limit(2);
    UnansweredPort unanswered;
    ASSERT_TRUE(unanswered.IsValid());
    LoopbackResponder untrusted{LoopbackResponder::Certificate::Untrusted};
    LoopbackResponder silent{LoopbackResponder::Certificate::Trusted};
    silent.SetReply(LoopbackResponder::Reply::Silence());
    LoopbackResponder elsewhere{LoopbackResponder::Certificate::Trusted};
    LoopbackResponder redirecting{LoopbackResponder::Certificate::Trusted};
    redirecting.SetReply(LoopbackResponder::Reply::Redirection(302, elsewhere.Address("/me")));
    // An empty body with status 500 leaves the status as the only thing the last case can be
    // described by.
    meStatus = 500;
    meReply.clear();
    struct Case {
        char const* name;
        QUrl graph;
        QString reason;  // empty: the network's own words
        // The request is cancelled from outside the program, as the network
        // layer's own connect time-out ends it.
        bool cancelledElsewhere = false;
    } const cases[] = {
        {"no handshake", unanswered.Address(QString(), true), StalledReplyText(limit)},
        {"silence", silent.Address(QString()), StalledReplyText(limit)},
        {"cancelled elsewhere", silent.Address(QString()), StalledReplyText(limit), true},
        {"refused connection", RefusingAddress(), {}},
        {"certificate", untrusted.Address(QString()), {}},
        {"redirection", redirecting.Address(QString()), RedirectionText(302)},
        {"service failure", responder.Address(QString()),
         HttpStatusText(500, QStringLiteral("Internal Server Error"))},
    };
    QString const ask =
        QStringLiteral("Failed to authenticate with Facebook.\n\"%1\"\nDo you want to try again?");
    for (Case const& c : cases) {
        SignedIn();
        QSettings().setValue(FACEBOOK_GROUP + "/" + FACEBOOK_GRAPH_ADDRESS_STR, c.graph.toString());
        TestDialog dialog(nullptr, {1}, limit);
        if (c.cancelledElsewhere) {
            // The constructor has already sent the token test, so exactly one reply object exists
            // before the dialog is shown. Aborting it here must read like a time-out, not like a
            // cancellation by the user.
            QList<QNetworkReply*> const sent = dialog.findChildren<QNetworkReply*>();
            ASSERT_EQ(sent.size(), 1) << c.name;
            sent[0]->abort();
        }
        dialog.show();
        ASSERT_TRUE(WaitUntil([&] { return dialog.isHidden(); })) << c.name;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.name;
        ASSERT_EQ(dialog.messages.size(), 1) << c.name;
        QString const text = dialog.messages[0].text;
        // The network's wording varies, so only its presence is checked: the text must begin with
        // everything before the %1, and must not be the sentence with nothing between the quotes.
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(text.startsWith(ask.section(u'%', 0, 0)) && !text.startsWith(ask.arg("")))
                << c.name << ": " << text.toStdString();
        } else {
            EXPECT_EQ(text.toStdString(), ask.arg(c.reason).toStdString()) << c.name;
        }
    }
    // The redirection is reported but not followed, so the request with its token never reaches
    // the other address.
    EXPECT_TRUE(elsewhere.Requests().isEmpty());
}

// The service's own words are shown as written, never as markup.
TEST_F(ToFacebookDialogTest, TheServicesReasonIsShownAsPlainText) {
    SignedIn();
    meReply = R"({"error_reason":"<b>expired</b> <img src=x.png>","name":"Ann","id":"42"})";
    TestDialog dialog(nullptr, {1});
    // Passes the message on to the program's own box, since the format can be checked only on a
    // real one.
    dialog.liveBoxes = true;
    framework_test::ShownBox shown;
    // Must be set up before events run, because the box opens from within the wait below.
    framework_test::NoteNextMessageBox(shown, OutputPath("ToFacebookDialog-token-refused.png"));
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return dialog.isHidden(); }));
    EXPECT_TRUE(shown.text.contains(u"\"<b>expired</b> <img src=x.png>\""))
        << shown.text.toStdString();
    EXPECT_EQ(shown.format, Qt::PlainText);
}

TEST_F(ToFacebookDialogTest, WithoutAnApplicationIdNothingIsSentAndTheDialogSaysSo) {
    SignedIn();
    QSettings().remove(FACEBOOK_GROUP + "/" + FACEBOOK_APP_ID_STR);
    TestDialog dialog(nullptr, {1});
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return dialog.isHidden(); }));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(dialog.messages.size(), 1);
    EXPECT_TRUE(dialog.messages[0].text.contains(u"[Facebook]"));
    EXPECT_TRUE(dialog.messages[0].text.contains(u"Application ID"));
    // No web view may be built either: without the id there is no sign-in page to show.
    EXPECT_EQ(dialog.findChild<QWebEngineView*>(), nullptr);
    // The condition never holds, so this is just a pause in which a request sent by mistake could
    // still arrive.
    WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(responder.Requests().isEmpty());
}

class ToFacebookRunTest : public ToFacebookDialogTest {
protected:
    void SetUp() override {
        ToFacebookDialogTest::SetUp();
        SignedIn();
    }
    // Shows the dialog, waits for the sign-in and the album list, types the
    // album and presses Upload; with finish, waits for the run's end too.
    static bool Upload(TestDialog& dialog, QString const& album, bool finish = true) {
        dialog.show();
        auto* const albums = dialog.findChildren<QComboBox*>().first();
        // Both replies must be in: 2 is the number of albums the fixture's service lists. The name
        // is typed after that, when it can be matched against the list.
        if (!WaitUntil([&] { return UploadReady(dialog) && albums->count() == 2; }, 60000))
            return false;
        albums->setEditText(album);
        Find<QPushButton>(dialog, "Upload")->click();
        auto* const progress = dialog.findChildren<QProgressBar*>().last();
        // The last progress bar is the one that covers the run, and its text becomes "Done" at the
        // end. Without finish the result says only that the button was pressed.
        return !finish || WaitUntil([&] { return progress->format() == u"Done"; }, 60000);
    }

    StandInCurl curl;
};

TEST_F(ToFacebookRunTest, ThreePhotosUploadToANewAlbumAndTheRunEndsWithTheLinkAndClose) {
    QStringList const paths = {Photo("a.jpg", 60, 40), Photo("b.final.jpg", 40, 60),
                               Photo("c.jpg", 50, 50)};
    TestDialog dialog(nullptr, {1, 2, 3});
    dialog.render = [&](TestDialog& d, QList<int> const& ids) {
        EXPECT_EQ(ids, QList<int>({1, 2, 3}));
        RenderAs(d, paths, {});
    };
    // With this box cleared no caption may be sent, which the missing --form-string argument
    // confirms below.
    dialog.findChildren<QCheckBox*>().first()->setChecked(false);
    // The blanks around the name are dropped, and because "trips" is not "Trips" a new album is
    // created instead of using the one with id 7.
    ASSERT_TRUE(Upload(dialog, "  trips "));  // differs from "Trips" in case only

    auto* const progress = dialog.findChildren<QProgressBar*>().last();
    // Three photos make 600 steps, 200 for each, and a finished run has to reach the full count.
    EXPECT_EQ(progress->maximum(), 600);
    EXPECT_EQ(progress->value(), 600);
    EXPECT_TRUE(dialog.messages.isEmpty());
    EXPECT_TRUE(Find<QLabel>(dialog, "All done!")->isVisible());
    auto* const close = Find<QPushButton>(dialog, "Close");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(dialog.grab().save(OutputPath("ToFacebookDialog-done.png")));

    LoopbackResponder::Request const& creation = responder.Requests().last();
    EXPECT_EQ(creation.method, "POST");
    EXPECT_EQ(creation.query.queryItemValue("name"), u"trips");
    QList<StandInCurl::Call> const calls = curl.Calls();
    ASSERT_EQ(calls.size(), 3);
    QString folder;
    for (StandInCurl::Call const& call : calls) {
        EXPECT_EQ(call.arguments.last(), responder.Address("/new-album/photos").toString());
        EXPECT_FALSE(call.arguments.contains(u"--form-string"));
        // Cuts nine characters of field prefix and the one closing character off the argument,
        // which leaves the path of the file that was sent.
        folder = QFileInfo(call.arguments[6].mid(9).chopped(1)).absolutePath();
        EXPECT_TRUE(call.input.contains("access_token=the-token"));
    }
    // The photos are sent from a folder of the dialog's own, not from beside the sources, and that
    // folder is gone once the run is done.
    EXPECT_FALSE(folder.startsWith(sources.path()));
    EXPECT_FALSE(QFileInfo::exists(folder));

    EXPECT_TRUE(dialog.EveryPhotoUploaded());
    close->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ToFacebookRunTest, FailuresAreReportedTogetherAndAFailedRenderSendsNoOtherPhoto) {
    // Each photo meets a different problem: the first, at 300 by 100, is three times as wide as
    // high and earns a warning but is still sent, the second fails to render, and the third is
    // refused by the service.
    QStringList const paths = {Photo("wide.jpg", 300, 100), Photo("broken.jpg", 50, 50),
                               Photo("refused.jpg", 50, 50)};
    // The name is matched against the arguments, which contain the file's name. The refused run
    // exits with 0 and status 200, so the failure shows only in the body of the answer.
    curl.RefuseFor("refused");
    TestDialog dialog(nullptr, {1, 2, 3});
    dialog.render = [&](TestDialog& d, QList<int> const&) {
        RenderAs(d, paths, {false, true, false});
    };
    ASSERT_TRUE(Upload(dialog, "Trips"));

    QList<StandInCurl::Call> const calls = curl.Calls();
    // Two calls for three photos: the warned and the refused one. The failed render starts no
    // transfer and does not stop the others.
    ASSERT_EQ(calls.size(), 2);
    for (StandInCurl::Call const& call : calls) {
        EXPECT_FALSE(call.arguments[6].contains(u"broken"));
        // "Trips" matches a listed album exactly, so its id 7 is used and nothing is created.
        EXPECT_EQ(call.arguments.last(), responder.Address("/7/photos").toString());
        // Here the check box is left as it starts, so a caption goes along, unlike in the run that
        // clears it.
        EXPECT_TRUE(call.arguments[8].startsWith(u"message=")) << call.arguments[8].toStdString();
    }
    // All three problems share one box, shown at the end of the run.
    ASSERT_EQ(dialog.messages.size(), 1);
    QString const report = dialog.messages[0].text;
    EXPECT_TRUE(report.contains(u"File wide.jpg is too skinny.  Facebook may not accept it.\n"));
    EXPECT_TRUE(report.contains(u"broken.jpg"));
    EXPECT_TRUE(report.contains(u"Failed to upload photo refused.jpg.\n\n{\"error\""));
    EXPECT_TRUE(dialog.messages[0].title.endsWith(u": Upload Errors"));
    EXPECT_FALSE(dialog.EveryPhotoUploaded());
}

// An album the service refuses to create is named in the report, with where
// the photos went instead.
TEST_F(ToFacebookRunTest, ARefusedAlbumCreationIsReportedAndThePhotosGoToTheUsersOwn) {
    // Only the creation fails: the token test and the album list have their own replies, so the
    // run gets as far as asking for the new album.
    albumStatus = 400;
    albumReply = R"({"error":{"message":"Permissions error","code":200}})";
    QStringList const paths = {Photo("a.jpg", 50, 50)};
    TestDialog dialog(nullptr, {1});
    dialog.render = [&](TestDialog& d, QList<int> const&) { RenderAs(d, paths, {}); };
    ASSERT_TRUE(Upload(dialog, "New trip"));

    QList<StandInCurl::Call> const calls = curl.Calls();
    ASSERT_EQ(calls.size(), 1);
    // The photo is still sent, but to the user's own photos, since there is no album id to send it
    // to.
    EXPECT_EQ(calls[0].arguments.last(), responder.Address("/me/photos").toString());
    ASSERT_EQ(dialog.messages.size(), 1);
    EXPECT_EQ(dialog.messages[0].text,
              u"Unable to create the album \"New trip\": Permissions error\n"
              u"The photos are posted to your own photos instead.\n");
}

// A service failing by status alone is described by that status: the token,
// part of the request's address, is in no box, report or log line.
TEST_F(ToFacebookRunTest, FailuresByStatusNeverShowTheToken) {
    QStringList const paths = {Photo("a.jpg", 50, 50)};
    for (int const status : {500, 403}) {
        albumStatus = status;
        // An empty body gives the service no words of its own, so the report has to be built from
        // the status.
        albumReply.clear();
        // Created anew in each turn and before the dialog, so it holds the log lines of the whole
        // run for this status alone.
        LogCapture log;
        TestDialog dialog(nullptr, {1});
        dialog.render = [&](TestDialog& d, QList<int> const&) { RenderAs(d, paths, {}); };
        ASSERT_TRUE(Upload(dialog, "New trip"));
        ASSERT_EQ(dialog.messages.size(), 1) << status;
        QString const report = dialog.messages[0].text;
        // Only the beginning is compared, up to the bracket after the number, such as "HTTP status
        // 500 (", because the wording that follows differs by status.
        EXPECT_TRUE(report.startsWith(
            QStringLiteral("Unable to create the album \"New trip\": The service answered with "
                           "HTTP status %1 (")
                .arg(status)))
            << report.toStdString();
        // Searches the report, its title and every captured log line, as the token could slip into
        // each of them along with a request's address.
        for (QString const& shown : QStringList{report, dialog.messages[0].title} + log.messages)
            EXPECT_FALSE(shown.contains(u"the-token")) << shown.toStdString();
    }
}

TEST_F(ToFacebookRunTest, CancelStopsTheTransfersAndRemovesTheirFiles) {
    QStringList const paths = {Photo("a.jpg", 50, 50), Photo("b.jpg", 50, 50)};
    TestDialog dialog(nullptr, {1, 2});
    QString folder;
    dialog.render = [&](TestDialog& d, QList<int> const&) {
        RenderAs(d, paths, {});
        // Asked for during the run to learn where the dialog keeps its files. Only the folder part
        // of the path is used afterwards.
        folder = d.GenerateSaveFileFullPath(paths[0]);
    };
    ASSERT_TRUE(Upload(dialog, "Home", false));
    folder = QFileInfo(folder).absolutePath();
    EXPECT_TRUE(QFileInfo::exists(folder));
    Find<QPushButton>(dialog, "Cancel")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Checked right after the click, so the files must be removed before the button's handler
    // returns, not at some later time.
    EXPECT_FALSE(QFileInfo::exists(folder));
    // A render still going after Cancel learns from this that it has to stop.
    EXPECT_TRUE(dialog.CheckAbort());
}

// Stop Authorization accepts the dialog, but nothing reached the service: the
// window's changes stay unsaved.
TEST_F(ToFacebookDialogTest, StoppingTheSignInLeavesTheWindowsChangesUnsaved) {
    QWidget window;
    window.show();
    bool stopped = false;
    // RunFacebookOutput returns only when its dialog has closed, so the button must be pressed by
    // a timer that fires inside the dialog's own event loop.
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        QWidget* const dialog = QApplication::activeModalWidget();
        QPushButton* const stop =
            dialog ? Find<QPushButton>(*dialog, "Stop Authorization") : nullptr;
        // The button exists before the sign-in begins, so the timer keeps trying until it is
        // visible.
        if (!stop || !stop->isVisible()) return;
        stopped = true;
        stop->click();
    });
    stopper.start(10);
    EXPECT_FALSE(RunFacebookOutput(&window, {1, 2, 3, 4}, 4));
    // Shows that the false result came from the pressed button and not from a dialog that never
    // opened.
    EXPECT_TRUE(stopped);
}

// Without the application's id the Facebook button says once what to fill
// in, and where, and builds no dialog and no sign-in page.
TEST_F(ToFacebookDialogTest, WithoutAnApplicationIdTheButtonNamesTheSettingsAndBuildsNothing) {
    QSettings().remove(FACEBOOK_GROUP + "/" + FACEBOOK_APP_ID_STR);
    // An http address counts as not filled in, so the box must name this setting as well as the
    // missing id.
    QSettings().setValue(FACEBOOK_GROUP + "/" + FACEBOOK_WEB_ADDRESS_STR,
                         "http://www.example.test");
    struct Prompts : UploadPrompts {
        QStringList boxes;
        QMessageBox::StandardButton Ask(QWidget*, QMessageBox::Icon, QString const& title,
                                        QString const& text,
                                        QMessageBox::StandardButtons) override {
            boxes << title + " | " + text;
            return QMessageBox::Ok;
        }
    } prompts;
    SetUploadPrompts(&prompts);
    QStringList shown;
    QTimer closer;
    // No dialog is expected. Should one appear, it is noted and closed, so the test fails with its
    // class name instead of hanging.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* const modal = QApplication::activeModalWidget()) {
            shown << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    closer.start(10);
    EXPECT_FALSE(RunFacebookOutput(nullptr, {1}, 4));
    // The prompts object is local to this test, so it is withdrawn before it goes out of scope.
    SetUploadPrompts(nullptr);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
    ASSERT_EQ(prompts.boxes.size(), 1);
    QString const box = prompts.boxes[0];
    for (QString const part : {"Velmo | Uploading to Facebook is not set up yet.", "[Facebook]",
                               "Application ID", "Web Address (an https:// address)"}) {
        EXPECT_TRUE(box.contains(part)) << box.toStdString();
    }
    // The graph address is valid in this fixture, and the box lists only the settings that need
    // attention.
    EXPECT_FALSE(box.contains("Graph Address"));
    EXPECT_TRUE(responder.Requests().isEmpty());
}

TEST(FacebookOutputTest, AnEmptyQueueOpensNoDialog) {
    // With no photo selected and none queued there is nothing to upload, which counts as no
    // output.
    EXPECT_FALSE(RunFacebookOutput(nullptr, {}, 0));
}

}  // namespace
}  // namespace velmo::test
