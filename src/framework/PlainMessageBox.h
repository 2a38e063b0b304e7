#pragma once

#include <QMessageBox>
#include <QString>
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
