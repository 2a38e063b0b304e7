// Boxes that only tell take turns: one asked for while another is open waits
// until it closes, so none opens over another and hides what it says.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "framework/PlainMessageBox.h"
#include "support/OutputPath.h"

namespace {

// Every box the program opens modally, in order, with how many message boxes
// were visible while it was open; each is closed after asking for the boxes
// the test wants asked for meanwhile.
class BoxWatcher {
public:
    explicit BoxWatcher(std::function<void(QString const&)> whileOpen)
        : whileOpen(std::move(whileOpen)) {
        QObject::connect(&poll, &QTimer::timeout, [this] { Poll(); });
        poll.start(10);
    }

    QStringList texts;
    int mostVisible = 0;

private:
    void Poll() {
        auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        int visible = 0;
        for (QWidget* const window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(window) && window->isVisible()) ++visible;
        }
        mostVisible = std::max(mostVisible, visible);
        if (texts.isEmpty() || texts.last() != box->text()) {
            texts << box->text();
            if (texts.size() == 1) {
                box->grab().save(velmo::test::OutputPath(QStringLiteral("tell_in_turn_first.png")));
            }
            // The event loop of the open box asks for more boxes.
            whileOpen(box->text());
            return;
        }
        box->close();
    }

    std::function<void(QString const&)> whileOpen;
    QTimer poll;
};

std::function<std::unique_ptr<QMessageBox>()> Box(QString const& text) {
    return [text] {
        return MakePlainMessageBox(nullptr, QMessageBox::Warning, QStringLiteral("Velmo"), text,
                                   QMessageBox::Ok);
    };
}

TEST(TellInTurn, ABoxAskedForWhileAnotherIsOpenWaitsForItToClose) {
    QStringList returned;
    BoxWatcher watcher([&returned](QString const& open) {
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
    });
    TellInTurn(Box("first"));
    EXPECT_EQ(returned, QStringList({"second", "third", "fourth"}));
    EXPECT_EQ(watcher.texts, QStringList({"first", "second", "third", "fourth"}));
    EXPECT_EQ(watcher.mostVisible, 1);

    // Once every box is closed, the next opens at once and returns when closed.
    TellInTurn(Box("later"));
    EXPECT_EQ(watcher.texts.last(), "later");
}

}  // namespace
