#pragma once

#include <QString>
#include <memory>

class QDialog;
class QWidget;

// The dialog that shows the collected messages of a render of several
// photos: titled with the product's name, an OK button above the read-only
// text. Built, not run.
std::unique_ptr<QDialog> MakeErrorLogDialog(QWidget* parent, QString const& messages);

// Shows that dialog modally over the active window and waits until the user
// closes it.
void ShowErrorLogDialog(QString const& messages);
