#include "framework/PlainMessageBox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <deque>
#include <utility>

#include "imaging/HostMemory.h"

namespace {

// The boxes waiting for their turn; showing while one of them is open, which
// is the open one.
struct Turns {
    bool showing = false;
    QPointer<QMessageBox> open;
    std::deque<std::function<std::unique_ptr<QMessageBox>()> > waiting;
};

Turns& BoxTurns() {
    static Turns turns;
    return turns;
}

}  // namespace

std::unique_ptr<QMessageBox> MakePlainMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                                 QString const& title, QString const& text,
                                                 QMessageBox::StandardButtons buttons) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    return box;
}

QMessageBox::StandardButton AskPlain(QWidget* parent, QMessageBox::Icon icon, QString const& title,
                                     QString const& text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) {
    std::unique_ptr<QMessageBox> box = MakePlainMessageBox(parent, icon, title, text, buttons);
    if (defaultButton != QMessageBox::NoButton) box->setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(ExecPlain(box));
}

int ExecPlain(std::unique_ptr<QMessageBox>& box) {
    QPointer<QMessageBox> const alive(box.get());
    // What the box's events start is not the work of a render waiting below.
    HostBuffersHere const nobodys(nullptr);
    int const result = box->exec();
    if (!alive) static_cast<void>(box.release());
    return result;
}

namespace {

// Runs one box of the turns as the open one.
void RunOpen(Turns& turns, std::unique_ptr<QMessageBox> box) {
    QPointer<QMessageBox> const before = turns.open;
    turns.open = box.get();
    ExecPlain(box);
    turns.open = before;
}

}  // namespace

void TellInTurn(std::function<std::unique_ptr<QMessageBox>()> make) {
    Turns& turns = BoxTurns();
    turns.waiting.push_back(std::move(make));
    if (turns.showing) return;
    turns.showing = true;
    struct Done {
        Turns& turns;
        ~Done() { turns.showing = false; }
    } const done{turns};
    while (!turns.waiting.empty()) {
        auto const next = std::move(turns.waiting.front());
        turns.waiting.pop_front();
        if (std::unique_ptr<QMessageBox> box = next()) RunOpen(turns, std::move(box));
    }
}

void TellBeforeGoingOn(std::function<std::unique_ptr<QMessageBox>()> make) {
    Turns& turns = BoxTurns();
    if (!turns.showing) {
        TellInTurn(std::move(make));
        return;
    }
    // The open box's loop lies below on the stack: this one opens once that
    // box is closed, and its loop ends after this one's.
    // What the events start is not the work of a render waiting below.
    HostBuffersHere const nobodys(nullptr);
    while (turns.open && turns.open->isVisible()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (std::unique_ptr<QMessageBox> box = make()) RunOpen(turns, std::move(box));
}
