#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace platform {

// What the file system tells of the disc a folder lies on (statvfs): the
// blocks free to a user without privileges, and their size.
struct DiscReading {
    unsigned long long availableBlocks = 0;
    unsigned long long blockSize = 0;

    // The bytes free to the user, held within qint64.
    qint64 AvailableBytes() const;
};

// The disc of folder, or, where it is not made yet, of the nearest folder
// above it, where it would be made; none where the system cannot tell.
std::optional<DiscReading> ReadDisc(QString const& folder);

}  // namespace platform
