#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "preview/PreviewErrorException.h"

// Which of the preview's failure boxes are shown for a file that was being
// written while a render read it (PreviewErrorException::changingFile):
// every change of the file makes the preview render again, so while it goes
// on being written each render would fail anew. Such a box comes once for
// the file and its failure, and again only once the file has stood still
// for a while (when it is told, so that the preview is rendered again) or a
// render has succeeded; a box for another file, or for another failure of
// the same file, still comes. GUI thread only.
class ChangingFileBoxes : public QObject {
    Q_OBJECT

public:
    // How long a file's size and times stay as they are before it counts
    // as standing still.
    static constexpr int kStillForMs = 3000;

    ChangingFileBoxes();

    // Whether the box for e is to be shown; one for a changing file is
    // remembered as shown.
    bool ToShow(PreviewErrorException const& e);
    // A render succeeded: every file it read stood still while it did.
    void RenderSucceeded();
    // Whether boxes for the file at path are held back now.
    bool HoldsBack(QString const& path) const { return told.contains(path); }

signals:
    // A file the renders failed for has stood still since: rendering again
    // reads it as it is now.
    void StoodStill(QString const& path);

private:
    // The file as it is now: its size and when it was last written and its
    // status last changed (a file put in its place is another).
    struct State {
        qint64 size = -1;
        QDateTime modified;
        QDateTime statusChanged;
        bool operator==(State const&) const = default;
    };
    static State StateOf(QString const& path);
    // Forgets the files that have stood still long enough.
    void Look();

    struct Told {
        State state;
        QElapsedTimer unchanged;
        QStringList messages;
    };
    QHash<QString, Told> told;
    QTimer looking;
};
