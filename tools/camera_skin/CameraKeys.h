#pragma once

#include <QImage>
#include <QList>
#include <QString>

// A picture and its path below the resource folder.
struct NamedPicture {
    QString path;
    QImage picture;
};

// Every skinned button's pictures, "buttons/<name>[-look].png": the hover and
// pressed looks for all, the active ones for the checkable buttons.
QList<NamedPicture> CameraKeyPictures();
