// An exception thrown from an event handler is told in a box, and the program
// goes on: Qt cannot go on from one that crosses it, and under a memory limit
// the program ended with a fault as the box telling a photo's refusal closed.
#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>
#include <functional>
#include <new>
#include <stdexcept>

#include "AppFixture.h"
#include "support/WaitUntil.h"

namespace app_test {
namespace {

using velmo::test::WaitUntil;

TEST(EscapedFailureTest, AnExceptionFromAnEventHandlerIsToldAndTheProgramGoesOn) {
    struct Case {
        std::function<void()> raise;
        QString told;
    } const cases[] = {
        {[] { throw std::bad_alloc(); },
         "The program ran out of memory, and what it was doing was not finished."},
        {[] { throw std::runtime_error("the disc went away"); },
         "What the program was doing failed: the disc went away"},
        {[] { throw 7; }, "What the program was doing failed."},
    };
    for (Case const& c : cases) {
        BoxCloser boxes;
        QObject receiver;
        bool wentOn = false;
        QTimer::singleShot(0, &receiver, c.raise);
        QTimer::singleShot(0, &receiver, [&wentOn] { wentOn = true; });
        ASSERT_TRUE(WaitUntil([&] { return wentOn && !boxes.texts.isEmpty(); }, 60000))
            << c.told.toStdString();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].startsWith(c.told)) << boxes.texts[0].toStdString();
    }
}

}  // namespace
}  // namespace app_test
