#pragma once

#include <QByteArray>
#include <QString>

class QXmlStreamReader;

// Setting files come from other people (e-mail, drag and drop, the factory
// folder), so anything larger than this is refused unread.
inline constexpr qint64 kMaxSettingFileBytes = 4 * 1024 * 1024;

// The bytes of the file at the path; false when it is not a regular file,
// cannot be opened or holds more than kMaxSettingFileBytes (bytes is then
// left as it was). Never waits on a named pipe.
bool ReadSettingFileBytes(QString const& path, QByteArray& bytes);

// Hands a setting document's bytes to the reader: UTF-16 in either byte order,
// with or without a byte-order mark, or whatever XML's own encoding detection
// reads (UTF-8 and declared encodings). False when UTF-16 bytes do not decode.
bool PrepareSettingReader(QByteArray const& bytes, QXmlStreamReader& reader);
