#pragma once

#include <QThreadPool>

#include "imaging/Executor.h"

namespace velmo::test {

// Runs with the executor's pool limited to (or widened to) a number of threads;
// once the guard goes, the pool's tasks have ended and its size is as before.
class PoolThreads {
public:
    explicit PoolThreads(int n) : saved(Executor::Pool().maxThreadCount()) {
        Executor::Pool().setMaxThreadCount(n);
    }
    ~PoolThreads() {
        Executor::Pool().waitForDone();
        Executor::Pool().setMaxThreadCount(saved);
    }
    PoolThreads(PoolThreads const&) = delete;
    PoolThreads& operator=(PoolThreads const&) = delete;

private:
    int saved;
};

}  // namespace velmo::test
