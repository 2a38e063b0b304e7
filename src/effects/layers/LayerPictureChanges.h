#pragma once

#include <QObject>
#include <QString>

// Tells whoever shows layer pictures drawn earlier (the preview) of a file
// a render or a check found written since it was last read, or while it was
// read, so that it draws the picture again from the file as it is. Told on
// the thread that found it; a receiver on another thread hears it through
// its own loop. It lives on the application's thread, whichever thread
// asked for it first.
class LayerPictureChanges : public QObject {
    Q_OBJECT

public:
    static LayerPictureChanges& Shared();

    void Tell(QString const& path) { emit Changed(path); }

signals:
    void Changed(QString const& path);
};
