#pragma once

#include <QThreadPool>

namespace velmo::test {

// Runs with Qt's global pool limited to (or widened to) a number of threads;
// once the guard goes, the pool's tasks have ended and its size is as before.
class PoolThreads {
public:
    explicit PoolThreads(int n) : saved(QThreadPool::globalInstance()->maxThreadCount()) {
        QThreadPool::globalInstance()->setMaxThreadCount(n);
    }
    ~PoolThreads() {
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(saved);
    }
    PoolThreads(PoolThreads const&) = delete;
    PoolThreads& operator=(PoolThreads const&) = delete;

private:
    int saved;
};

}  // namespace velmo::test
