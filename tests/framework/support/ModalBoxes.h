#pragma once

#include <QtCore/qnamespace.h>

#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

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

// Watches the modal message boxes the program opens, in order: notes each
// one's text and the most message boxes visible at once, calls whileOpen
// once with a box's text as it opens (its event loop then asks for the boxes
// a test wants asked for meanwhile), and closes it at the next look. Given a
// picture path, the first box is saved there for people to look at.
class BoxWatcher {
public:
    explicit BoxWatcher(std::function<void(QString const&)> whileOpen, QString firstPicture = {});

    QStringList texts;
    int mostVisible = 0;

private:
    void Poll();

    std::function<void(QString const&)> whileOpen;
    QString firstPicture;
    QTimer poll;
};

}  // namespace framework_test
