#include "app/QtPoolUnderALimit.h"

#include <QThreadPool>

#include "imaging/budget/ThreadMemory.h"

void HoldQtsPoolUnderALimit() {
    if (!StartedUnderAMemoryLimit()) return;
    QThreadPool* const pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    pool->start([] {});
    pool->waitForDone();
}
