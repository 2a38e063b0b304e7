#include "app/QtPoolUnderALimit.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>

#include "imaging/budget/MemoryRefusal.h"
#include "imaging/budget/ProcessMemory.h"
#include "imaging/budget/ThreadMemory.h"

namespace {

QString NoRoomForAThread() {
    QString text = QCoreApplication::translate(
        "QtPoolUnderALimit", "The program cannot start a thread within its memory limit.");
    std::optional<MemoryRoom> const room = MemoryRoomIn(MemoryAccounts::OfThisProcess());
    if (!room || room->limit == 0) return text;
    auto const [held, limit] = MemoryTexts(room->held, room->limit);
    return text + QLatin1Char(' ') +
           (room->bound == MemoryRoom::Bound::kData
                ? QCoreApplication::translate(
                      "QtPoolUnderALimit",
                      "It holds %1 already, and its data-size limit allows it %2.")
                : QCoreApplication::translate(
                      "QtPoolUnderALimit",
                      "It holds %1 already, and its address-space limit allows it %2."))
               .arg(held, limit);
}

}  // namespace

std::optional<QString> HoldQtsPoolUnderALimit() {
    if (!StartedUnderAMemoryLimit()) return std::nullopt;
    if (!AThreadStarts()) return NoRoomForAThread();
    QThreadPool* const pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    // Waited for by its work alone: the pool's own wait ends its threads.
    // The thread just started and ended left its stack for this one.
    QSemaphore ran;
    pool->start([&ran] { ran.release(); });
    if (!ran.tryAcquire(1, 60000)) return NoRoomForAThread();
    return std::nullopt;
}
