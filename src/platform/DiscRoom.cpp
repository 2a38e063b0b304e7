/*
 * Climbs from a folder to the nearest path that exists, asks statvfs about it, and turns the block
 * count it gets into bytes on request.
 */
#include "platform/DiscRoom.h"

#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

namespace platform {

qint64 DiscReading::AvailableBytes() const {
    constexpr auto kMost = static_cast<unsigned long long>(std::numeric_limits<qint64>::max());
    // Dividing first finds an overflow before the product can wrap: with 4096-byte blocks, more
    // than 2251799813685247 of them give the largest qint64.
    if (blockSize != 0 && availableBlocks > kMost / blockSize)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(availableBlocks * blockSize);
}

std::optional<DiscReading> ReadDisc(QString const& folder) {
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) return std::nullopt;
    QString at = QDir::cleanPath(folder);
    while (!QFileInfo::exists(at)) {
        QString const above = QFileInfo(at).path();
        // The root is its own parent, so the climb must end here.
        if (above == at) return std::nullopt;
        at = above;
    }
    struct statvfs disc {};
    if (::statvfs(QFile::encodeName(at).constData(), &disc) != 0) return std::nullopt;
    // Blocks are counted in fragments where the two differ.
    return DiscReading{disc.f_bavail, disc.f_frsize ? disc.f_frsize : disc.f_bsize};
}

}  // namespace platform
