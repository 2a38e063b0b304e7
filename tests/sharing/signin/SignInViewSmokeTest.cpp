#include <gtest/gtest.h>

#include <QApplication>

#include "sharing/FacebookService.h"
#include "sharing/FacebookSignInView.h"
#include "support/LoopbackResponder.h"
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
    QString const success = responder.Address("/connect/login_success.html").toString();
    FacebookSignInView view(nullptr);
    view.resize(400, 300);
    view.show();
    LoginRedirect last;
    QObject::connect(&view, &QWebEngineView::urlChanged,
                     [&](QUrl const& url) { last = ReadLoginRedirect(url.toString(), success); });
    view.load(responder.Address("/oauth/authorize?client_id=1"));
    ASSERT_TRUE(WaitUntil([&] { return last.kind == LoginRedirect::kToken; }, 60000));
    EXPECT_EQ(last.token, u"smoke-token");
}

}  // namespace
}  // namespace velmo::test

int main(int argc, char** argv) {
    velmo::test::TestHome home;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
