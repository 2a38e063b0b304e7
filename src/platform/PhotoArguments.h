#pragma once

#include <QString>
#include <QStringList>

// Appends the absolute path of every JPEG photo below the folder, depth first:
// a folder's own photos, by name without regard to case, before those of its
// subfolders. Every folder is scanned once, however links lead back to it.
void AddImagesInFolder(QStringList& list, QString const& folder);
