#pragma once

#include <QString>
#include <QStringList>

class IHostAdapter;
class QObject;

// The photos a person names, by whichever road they come (the command line,
// the desktop, the Open File dialog, a drop): those that are taken and, for
// every named file that is not, a line saying what it is, so that one message
// tells of them all.
class PhotoIntake {
public:
    // A folder gives the photos below it; anything else is taken as a file.
    void TakeNamed(QString const& path);
    // Taken, as given, when its name ends in .jpg or .jpeg (it need not exist
    // yet), unless what it holds shows that it is no colour JPEG photo.
    void TakeFile(QString const& path);
    // The colour JPEG photos below the folder, by their absolute paths. Only
    // the files whose names end in .jpg or .jpeg are looked at: a folder may
    // hold anything, and its other files are passed over without a word.
    void TakeFolder(QString const& folder);
    // A dropped address that names no file on this computer.
    void RefuseAddress(QString const& address);
    // Queues the photos taken (when there is a host) and tells of the files
    // not taken in one box over the window they were named in.
    void HandTo(IHostAdapter* host, QObject const* window) const;

    QStringList photos;
    // One line for each named file that is not taken.
    QStringList refused;
};

// The message that tells of the files not taken; empty when there are none.
QString RefusedFilesText(QStringList const& refused);
