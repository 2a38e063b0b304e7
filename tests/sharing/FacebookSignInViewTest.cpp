#include <gtest/gtest.h>

#include "sharing/FacebookSignInView.h"

namespace velmo::test {
namespace {

// The embedded browser starts as root only with its sandbox turned off by
// the user (the variable set, whatever its value, or the engine's flag);
// otherwise the engine would end the program.
TEST(FacebookSignInViewTest, AsRootTheViewStartsOnlyWithTheSandboxTurnedOff) {
    struct Case {
        char const* platform;
        bool root;
        bool disableSandbox;
        QByteArray flags;
        char const* refusal;  // a part of the reason, or null when it starts
    } const cases[] = {
        {"xcb", false, false, {}, nullptr},
        {"xcb", true, false, {}, "runs as root"},
        {"xcb", true, false, "--enable-logging", "runs as root"},
        {"xcb", true, true, {}, nullptr},
        {"xcb", true, false, "--enable-logging --no-sandbox", nullptr},
        {"offscreen", true, false, {}, "runs as root"},
        {"offscreen", false, false, {}, "needs a display"},
        {"minimal", true, true, {}, "needs a display"},
    };
    for (Case const& c : cases) {
        SignInViewPlace const place{QString::fromLatin1(c.platform), c.root, c.disableSandbox,
                                    c.flags};
        QString const why = FacebookSignInView::Unavailability(place);
        if (c.refusal) {
            EXPECT_TRUE(why.contains(QString::fromLatin1(c.refusal))) << why.toStdString();
        } else {
            EXPECT_TRUE(why.isEmpty()) << c.platform << c.root << why.toStdString();
        }
    }
}

}  // namespace
}  // namespace velmo::test
