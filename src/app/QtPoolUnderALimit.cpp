#include "app/QtPoolUnderALimit.h"

#include <QSemaphore>
#include <QThreadPool>

#include "imaging/budget/ThreadMemory.h"

void HoldQtsPoolUnderALimit() {
    if (!StartedUnderAMemoryLimit()) return;
    QThreadPool* const pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    // Waited for by its work alone: the pool's own wait ends its threads.
    QSemaphore ran;
    pool->start([&ran] { ran.release(); });
    ran.acquire();
}
