#pragma once

#include <QByteArray>
#include <QString>

// Photo files are read whole into memory. Only a regular file is read, and no
// more of it than the size it had when opened: a device or a named pipe could
// give bytes without end, or none ever.

// Empty when path names a regular file (links followed) or nothing that can
// be looked at; else what it is, in the user's words.
QString NotARegularFile(QString const& path);

// The file's bytes. Throws ImageIOException when the file cannot be opened,
// is not a regular file, is far larger than any photo or holds more XMP
// metadata than a photo may (CheckXmpBudget, told from its markers or its
// directory before the rest is read).
QByteArray ReadRegularFile(QString const& path);

// The first `count` bytes of the file at most, and in `size` the size it
// has, for a reader with too little memory for it whole to read its header:
// throws as ReadRegularFile does where the file cannot be opened or is not
// a regular file, and std::bad_alloc.
QByteArray ReadRegularFileStart(QString const& path, qint64 count, qint64& size);
