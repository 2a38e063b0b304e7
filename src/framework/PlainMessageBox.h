#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// Message boxes that show their text as written: a service's message, a file
// name or a feed's title never turns into markup, a picture or a link.
std::unique_ptr<QMessageBox> MakePlainMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                                 QString const& title, QString const& text,
                                                 QMessageBox::StandardButtons buttons);

// Runs such a box modally; the button pressed (NoButton when it was closed
// otherwise).
QMessageBox::StandardButton AskPlain(
    QWidget* parent, QMessageBox::Icon icon, QString const& title, QString const& text,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Runs the box modally and answers the button pressed. Should its parent go
// while it is open, taking the box along, the pointer lets go of it rather
// than delete it again.
int ExecPlain(std::unique_ptr<QMessageBox>& box);

// Runs a box that only tells, modally, in turn: while another box run this
// way is open, the new one waits and opens once those before it have closed,
// so that such boxes never open over one another and hide what the first
// one says (a modal box runs the event loop, in which the next may be asked
// for). make builds the box when its turn comes, as its parent may be gone
// by then; a null box is skipped. GUI thread only.
void TellInTurn(std::function<std::unique_ptr<QMessageBox>()> make);

// Runs a box that must be read before its caller goes on (the photos a batch
// is about to write), in turn with those above, and returns once it has been
// shown and closed: at once when no such box is open; else once the open box
// has closed, before the boxes still waiting. GUI thread only.
void TellBeforeGoingOn(std::function<std::unique_ptr<QMessageBox>()> make);
