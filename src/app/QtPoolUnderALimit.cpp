#include "app/QtPoolUnderALimit.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>
#include <memory>

#include "imaging/budget/MemoryRefusal.h"
#include "imaging/budget/ThreadMemory.h"

namespace {

QString NoRoomForAThread() {
    QString const text = QCoreApplication::translate(
        "QtPoolUnderALimit", "The program cannot start a thread within its memory limit.");
    QString const held = HeldAgainstOwnLimitText();
    return held.isEmpty() ? text : text + QLatin1Char(' ') + held;
}

}  // namespace

std::optional<QString> HoldQtsPoolUnderALimit() {
    if (!StartedUnderAMemoryLimit()) return std::nullopt;
    if (!AThreadStarts()) return NoRoomForAThread();
    QThreadPool* const pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    // Waited for by its work alone: the pool's own wait ends its threads.
    // The thread just started and ended left its stack for this one. The
    // work may run after the wait has given up: it holds what it releases.
    auto const ran = std::make_shared<QSemaphore>();
    int const threads = ProcessThreads();
    pool->start([ran] { ran->release(); });
    // Qt drops a thread it could not start with a warning alone, and its
    // work with it. With no thread more counted the work is waited for a
    // moment only: a thread that ended elsewhere meanwhile would hide a new
    // one from the count, but not its work's run.
    bool const counted = ProcessThreads() > threads;
    if (!ran->tryAcquire(1, counted ? 60000 : 1000)) return NoRoomForAThread();
    return std::nullopt;
}
