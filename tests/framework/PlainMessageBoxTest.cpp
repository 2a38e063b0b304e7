// Boxes that only tell take turns: one asked for while another is open waits
// until it closes, so none opens over another and hides what it says.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "framework/PlainMessageBox.h"
#include "framework/support/ModalBoxes.h"
#include "support/OutputPath.h"

namespace {

using framework_test::BoxWatcher;

std::function<std::unique_ptr<QMessageBox>()> Box(QString const& text) {
    return [text] {
        return MakePlainMessageBox(nullptr, QMessageBox::Warning, QStringLiteral("Velmo"), text,
                                   QMessageBox::Ok);
    };
}

TEST(TellInTurn, ABoxAskedForWhileAnotherIsOpenWaitsForItToClose) {
    QStringList returned;
    BoxWatcher watcher(
        [&returned](QString const& open) {
            if (open == "first") {
                // Both return at once; their boxes wait their turn.
                TellInTurn(Box("second"));
                returned << "second";
                TellInTurn([] { return std::unique_ptr<QMessageBox>(); });
                TellInTurn(Box("third"));
                returned << "third";
            } else if (open == "second") {
                TellInTurn(Box("fourth"));
                returned << "fourth";
            }
        },
        velmo::test::OutputPath(QStringLiteral("tell_in_turn_first.png")));
    TellInTurn(Box("first"));
    EXPECT_EQ(returned, QStringList({"second", "third", "fourth"}));
    EXPECT_EQ(watcher.texts, QStringList({"first", "second", "third", "fourth"}));
    EXPECT_EQ(watcher.mostVisible, 1);

    // Once every box is closed, the next opens at once and returns when closed.
    TellInTurn(Box("later"));
    EXPECT_EQ(watcher.texts.last(), "later");
}

// A box that must be read before its caller goes on (the photos a batch is
// about to write) returns only once closed; asked for while another box is
// open, it opens once that one is closed, and the boxes asked for meanwhile
// wait for it.
TEST(TellInTurn, ABoxToReadBeforeGoingOnWaitsForTheOpenOneAndTheOthersForIt) {
    QStringList returned;
    BoxWatcher watcher([&returned](QString const& open) {
        if (open == "first") {
            TellInTurn(Box("waiting"));
            // From the open box's loop, as a click there would ask for it.
            QTimer::singleShot(0, [&returned] {
                TellBeforeGoingOn(Box("read me"));
                returned << "read me";
            });
        } else if (open == "read me") {
            TellInTurn(Box("later"));
            returned << "later";
        }
    });
    TellInTurn(Box("first"));
    EXPECT_EQ(returned, QStringList({"later", "read me"}));
    EXPECT_EQ(watcher.texts, QStringList({"first", "read me", "waiting", "later"}));
    EXPECT_EQ(watcher.mostVisible, 1);

    // With no box open it opens at once; one asked for meanwhile waits.
    TellBeforeGoingOn(Box("read me"));
    EXPECT_EQ(watcher.texts.mid(4), QStringList({"read me", "later"}));
    EXPECT_EQ(watcher.mostVisible, 1);
}

// A window may go while a box over it is open (a run that ends, a dialog
// that closes), and its box with it: the box is deleted once, however it
// was asked for.
TEST(TellInTurn, ABoxWhoseWindowGoesWhileItIsOpenIsDeletedOnce) {
    QPointer<QWidget> gone;
    BoxWatcher watcher([&gone](QString const&) { delete gone.data(); });
    for (int const asked : {0, 1, 2}) {
        auto* const window = new QWidget;
        gone = window;
        auto make = [window] {
            return MakePlainMessageBox(window, QMessageBox::Warning, QStringLiteral("Velmo"),
                                       QStringLiteral("over a window that goes"), QMessageBox::Ok);
        };
        if (asked == 0) {
            TellInTurn(make);
        } else if (asked == 1) {
            TellBeforeGoingOn(make);
        } else {
            AskPlain(window, QMessageBox::Warning, QStringLiteral("Velmo"),
                     QStringLiteral("over a window that goes"));
        }
        EXPECT_TRUE(gone.isNull()) << asked;
        // The next box is a new one for the watcher.
        watcher.texts.clear();
    }
}

}  // namespace
