/*
 * Exercises the sign-in with real widgets against a loopback responder. One test lets a web view
 * follow a page's script and reads the token from the address it lands on; the other, run as root,
 * expects a notice in the dialog and no web view. The file has a main of its own because the
 * application has to be prepared before either test creates a widget.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QSettings>

#include "sharing/FacebookService.h"
#include "sharing/FacebookSignInView.h"
#include "sharing/ToFacebookDialog.h"
#include "support/LoopbackResponder.h"
#include "support/OutputPath.h"
#include "support/TestHome.h"

namespace velmo::test {
namespace {

// A sign-in page that sends the browser on to the success address with a
// token, as the network's does once the user agrees.
TEST(SignInViewSmokeTest, TheRealViewReachesTheSuccessAddressAndItsTokenIsRead) {
    ASSERT_TRUE(FacebookSignInView::IsAvailable()) << "no display";
    LoopbackResponder responder;
    responder.SetReply({200,
                        "<html><body><script>location.replace("
                        "'/connect/login_success.html#access_token=smoke-token&expires_in=0')"
                        "</script></body></html>",
                        "text/html"});
    // The page and the success address share one responder, so the script's relative path resolves
    // to it. The token follows the #, a part browsers don't send to the server, so it can only be
    // read from the view's address.
    QString const success = responder.Address("/connect/login_success.html").toString();
    FacebookSignInView view(nullptr);
    view.resize(400, 300);
    view.show();
    LoginRedirect last;
    // Connected before the load starts, so that no address change is missed.
    QObject::connect(&view, &QWebEngineView::urlChanged,
                     [&](QUrl const& url) { last = ReadLoginRedirect(url.toString(), success); });
    view.load(responder.Address("/oauth/authorize?client_id=1"));
    ASSERT_TRUE(WaitUntil([&] { return last.kind == LoginRedirect::kToken; }, 60000));
    EXPECT_EQ(last.token, u"smoke-token");
}

// As root the engine ends the whole program rather than start without its
// sandbox: unless the user turned the sandbox off, the dialog opens with no
// embedded browser and says why.
TEST(SignInAsRootTest, TheDialogRefusesTheEmbeddedSignInAndSaysWhy) {
    // The first variable counts as soon as it is set, even to an empty value; the flags count only
    // when they contain --no-sandbox.
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
        qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox")) {
        GTEST_SKIP() << "needs root with the engine's sandbox on";
    }
    LoopbackResponder responder;
    QSettings settings;
    settings.beginGroup(FACEBOOK_GROUP);
    settings.setValue(FACEBOOK_APP_ID_STR, "123456789012345");
    settings.setValue(FACEBOOK_GRAPH_ADDRESS_STR, responder.Address(QString()).toString());
    settings.setValue(FACEBOOK_WEB_ADDRESS_STR, "https://www.example.test");
    ToFacebookDialog dialog(nullptr, {1});
    dialog.show();
    QLabel* notice = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (QLabel* const label : dialog.findChildren<QLabel*>()) {
                // A hidden label does not count, since the user could not read it.
                if (label->isVisible() && label->text().contains(u"runs as root")) notice = label;
            }
            return notice != nullptr;
        },
        60000));
    // Checked only after the notice has appeared, when the dialog has made its choice.
    EXPECT_EQ(dialog.findChild<QWebEngineView*>(), nullptr);
    EXPECT_TRUE(dialog.grab().save(OutputPath(QStringLiteral("ToFacebookDialog-root.png"))));
}

}  // namespace
}  // namespace velmo::test

int main(int argc, char** argv) {
    velmo::test::TestHome home;
    // Qt requires this attribute before the application object exists. The names below must be set
    // before the first default-constructed QSettings, which finds its store by them.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationName(QStringLiteral("velmo"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
