// The program registers its three outputs with the main working window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "StandInCurl.h"
#include "camera/VelmoOutputs.h"
#include "framework/InvertFilter.h"
#include "framework/support/LiveFilterKit.h"
#include "host/StandaloneHostAdapter.h"
#include "sharing/FacebookService.h"
#include "sharing/FlickrService.h"
#include "sharing/OutputPrompts.h"
#include "sharing/SaveDialog.h"
#include "sharing/SecretStore.h"
#include "sharing/SelectingFiles.h"
#include "sharing/SharingOutputs.h"
#include "sharing/ToFacebookDialog.h"
#include "sharing/ToFlickrDialog.h"
#include "sharing/UploadPrompts.h"
#include "support/LoopbackResponder.h"

namespace {

using velmo::test::LoopbackResponder;
using velmo::test::StandInCurl;
using velmo::test::WaitUntil;

// What an output showed: its dialog's class, parent and choice of photos.
struct Shown {
    QString dialogClass;
    QWidget* parent = nullptr;
    QString selectedText;
};

Shown Describe(QDialog& dialog) {
    auto const* const choice = dialog.findChild<SelectingFiles*>();
    return {QString::fromLatin1(dialog.metaObject()->className()), dialog.parentWidget(),
            choice ? choice->SelectedPicturesButton()->text() : QString()};
}

// Every dialog the outputs run through the prompts is seen and cancelled;
// the Flickr dialog is told the user does not authorise it.
class CancellingPrompts : public OutputPrompts, public UploadPrompts {
public:
    CancellingPrompts() {
        SetOutputPrompts(this);
        SetUploadPrompts(this);
    }
    ~CancellingPrompts() override {
        SetOutputPrompts(nullptr);
        SetUploadPrompts(nullptr);
    }
    int RunDialog(QDialog& dialog) override {
        shown << Describe(dialog);
        return QDialog::Rejected;
    }
    QMessageBox::StandardButton Ask(QWidget*, QMessageBox::Icon, QString const&, QString const&,
                                    QMessageBox::StandardButtons) override {
        return QMessageBox::Cancel;
    }

    QList<Shown> shown;
};

// The outputs over a live filter object whose host has two photos queued;
// Facebook is configured against this machine with a signed-in user, so that
// its dialog asks nobody and reaches no other server; Flickr's authorisation
// is refused.
class SharingOutputsTest : public testing::Test {
protected:
    static constexpr int kInvertKind = 95;

    void SetUp() override {
        SetProductIdentity(&identity);
        GeneralFilter::RegisterFilterKind(
            kInvertKind, [] { return std::make_shared<framework_test::InvertFilter>(); });
        live = CreateGeneralFilter(&host, kInvertKind);
        ASSERT_NE(live, nullptr);
        QStringList photos;
        for (QString const name : {"one.jpg", "two.jpg"}) {
            QImage photo(64, 48, QImage::Format_RGB32);
            photo.fill(QColor(120, 80, 40));
            photos << folder.filePath(name);
            ASSERT_TRUE(photo.save(photos.last(), "JPG"));
        }
        host.addFiles(photos);
        ids = host.GetAllIDs();
        SetSecretStore(&secrets);
        secrets.Write(FACEBOOK_TOKEN_SECRET, QStringLiteral("the-token"));
        QSettings settings;
        settings.remove(QString());
        settings.beginGroup(FACEBOOK_GROUP);
        settings.setValue(FACEBOOK_APP_ID_STR, "123456789012345");
        settings.setValue(FACEBOOK_GRAPH_ADDRESS_STR, facebook.Address(QString()).toString());
        settings.setValue(FACEBOOK_WEB_ADDRESS_STR, "https://www.example.test");
        settings.endGroup();
        // Flickr has its keys, so that its dialog asks the user to authorise.
        settings.beginGroup(FLICKR_GROUP);
        settings.setValue(FLICKR_API_KEY_STR, "0123456789abcdef0123456789abcdef");
        settings.setValue(FLICKR_SHARED_SECRET_STR, "fedcba9876543210");
        facebook.SetReply({200, R"({"name":"Ann Lee","id":"42","data":[]})", "application/json"});
        RegisterSharingOutputs();
    }
    void TearDown() override {
        for (VelmoOutput const output :
             {VelmoOutput::SaveToDisk, VelmoOutput::Flickr, VelmoOutput::Facebook}) {
            RegisterVelmoOutput(output, {});
        }
        SetSecretStore(nullptr);
        QSettings().remove(QString());
        DeleteGeneralFilter(live);
        host.DestroyImagePyramid();
        SetProductIdentity(nullptr);
    }

    framework_test::TestProductIdentity identity;
    StandaloneHostAdapter host;
    IGeneralFilter* live = nullptr;
    QList<int> ids;
    SessionSecretStore secrets;
    LoopbackResponder facebook{LoopbackResponder::Certificate::Trusted};
    QTemporaryDir folder;
    CancellingPrompts prompts;
};

// Each of the window's buttons runs its own output's dialog over the window
// and the photos selected in its strip; a cancelled dialog outputs nothing.
TEST_F(SharingOutputsTest, EveryOutputOfTheWindowIsRegistered) {
    QWidget window;
    window.show();
    struct Case {
        VelmoOutput output;
        char const* dialogClass;
    } const cases[] = {{VelmoOutput::SaveToDisk, SaveDialog::staticMetaObject.className()},
                       {VelmoOutput::Flickr, ToFlickrDialog::staticMetaObject.className()},
                       {VelmoOutput::Facebook, ToFacebookDialog::staticMetaObject.className()}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.dialogClass);
        VelmoOutputCommand const& command = RegisteredVelmoOutput(c.output);
        ASSERT_TRUE(command);
        prompts.shown.clear();
        // The Facebook dialog runs itself modally: it is seen and cancelled
        // once it is up.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                prompts.shown << Describe(*dialog);
                dialog->reject();
            }
        });
        closer.start(10);
        EXPECT_FALSE(command(&window, {ids[1]}, int(ids.size())));
        closer.stop();
        ASSERT_EQ(prompts.shown.size(), 1);
        EXPECT_EQ(prompts.shown[0].dialogClass, QString::fromLatin1(c.dialogClass));
        EXPECT_EQ(prompts.shown[0].parent, &window);
        EXPECT_EQ(prompts.shown[0].selectedText, "1 selected out of 2 pictures");
    }
}

// A finished Facebook run put every photo on the service: the window's
// changes count as saved, also when the dialog is closed by its window rather
// than by its Close button.
TEST_F(SharingOutputsTest, AFinishedFacebookRunClosedByItsWindowLeavesNoChangeUnsaved) {
    StandInCurl curl;
    QWidget window;
    window.show();
    bool closed = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&closed] {
        auto* const dialog = qobject_cast<ToFacebookDialog*>(QApplication::activeModalWidget());
        if (!dialog || closed) return;
        if (dialog->findChildren<QProgressBar*>().last()->format() == u"Done") {
            closed = true;
            dialog->reject();
            return;
        }
        for (QPushButton* const button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == u"Upload" && button->isVisible() && button->isEnabled())
                button->click();
        }
    });
    driver.start(10);
    EXPECT_TRUE(RegisteredVelmoOutput(VelmoOutput::Facebook)(&window, ids, int(ids.size())));
    driver.stop();
    EXPECT_TRUE(closed);
    EXPECT_EQ(curl.Calls().size(), 2);
}

}  // namespace
