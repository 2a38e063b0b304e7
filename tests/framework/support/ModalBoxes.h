#pragma once

#include <QtCore/qnamespace.h>

#include <QString>

namespace framework_test {

// What a message box showed.
struct ShownBox {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

// Once the program opens a modal message box, notes what it shows into
// shown and closes it, so that a test can run the live boxes of the program.
// Given a picture path, the box is saved there first for people to look at.
void NoteNextMessageBox(ShownBox& shown, QString const& picture = {});

}  // namespace framework_test
