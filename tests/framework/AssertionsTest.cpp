/*
 * Reports failed assertions through Zk_AssertFailed and checks the effects: the message box, the
 * debug line on the console and the global assertions_enabled. The fixture routes Qt messages into
 * consoleLines, and AnswerWith schedules the click before the report is made, because the modal
 * box blocks its caller until it is answered.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <thread>

#include "framework/Assertions.h"

namespace {

// Global because a Qt message handler is a plain function with no object to carry state.
QStringList consoleLines;

void Capture(QtMsgType type, QMessageLogContext const&, QString const& text) {
    if (type == QtDebugMsg) consoleLines << text;
}

// Captures the console and answers the assertion box with the button whose
// text is given, or records that no box came.
class AssertionBox : public testing::Test {
protected:
    void SetUp() override {
        consoleLines.clear();
        previous = qInstallMessageHandler(Capture);
    }
    void TearDown() override { qInstallMessageHandler(previous); }

    void AnswerWith(QString const& buttonText) {
        boxShown = false;
        // The zero timer fires inside the event loop the box runs, when the box is already the
        // active modal widget.
        QTimer::singleShot(0, [this, buttonText] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            boxShown = true;
            for (QAbstractButton* button : box->buttons()) {
                // Button texts may carry a mnemonic mark, so "&Yes" has to match "Yes".
                if (button->text().remove(QLatin1Char('&')) == buttonText) button->click();
            }
        });
    }

    QtMessageHandler previous = nullptr;
    bool boxShown = false;
};

TEST_F(AssertionBox, AnswersDecideWhetherLaterBoxesAreShown) {
    QString const line =
        QStringLiteral("Assertion failed on line 12 in file render (function f). ");
    // Starts at -1, so the 0 expected below shows that the report wrote it.
    int answer = -1;
    AnswerWith(QStringLiteral("Debugger"));
    Zk_AssertFailed("render", 12, "f", &answer);
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(answer, 0) << "the Debugger button is stored, not acted on";
    EXPECT_TRUE(assertions_enabled);

    AnswerWith(QStringLiteral("Yes"));
    Zk_AssertFailed("render", 12, "f", nullptr);
    EXPECT_TRUE(boxShown);
    EXPECT_TRUE(assertions_enabled);

    AnswerWith(QStringLiteral("No"));
    Zk_AssertFailed("render", 12, "f", nullptr);
    EXPECT_TRUE(boxShown);
    EXPECT_FALSE(assertions_enabled);

    AnswerWith(QStringLiteral("Yes"));
    Zk_AssertFailed("render", 12, "f", nullptr);
    // With no box there is no nested event loop, so the pending timer is run here, while the
    // fixture it points to still exists.
    QApplication::processEvents();
    EXPECT_FALSE(boxShown) << "no box once disabled";
    EXPECT_EQ(consoleLines, QStringList(4, line)) << "but the console line is still written";
    // The flag is global and the "No" above cleared it; later tests expect it set.
    assertions_enabled = true;
}

TEST_F(AssertionBox, AReportFromAnotherThreadWithoutTheApplicationSlotReturns) {
    // The main thread waits in join and handles no events meanwhile, so a report that waited for
    // it would hang the test.
    std::thread worker([] { Zk_AssertFailed("worker", 3, "g", nullptr); });
    worker.join();
    EXPECT_TRUE(consoleLines.isEmpty()) << "reports of other threads reach the console through "
                                           "the application's thread only";
    EXPECT_TRUE(assertions_enabled);
}

}  // namespace
