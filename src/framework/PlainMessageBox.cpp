#include "framework/PlainMessageBox.h"

#include <deque>
#include <utility>

namespace {

// The boxes waiting for their turn; showing while one of them is open.
struct Turns {
    bool showing = false;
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
    std::unique_ptr<QMessageBox> const box =
        MakePlainMessageBox(parent, icon, title, text, buttons);
    if (defaultButton != QMessageBox::NoButton) box->setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box->exec());
}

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
        if (std::unique_ptr<QMessageBox> const box = next()) box->exec();
    }
}
