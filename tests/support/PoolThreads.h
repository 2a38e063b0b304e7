#pragma once

#include <QThreadPool>

namespace velmo::test {

// Runs with Qt's global pool limited to (or widened to) a number of threads,
// as it was before once the guard goes.
class PoolThreads {
public:
    explicit PoolThreads(int n) : saved(QThreadPool::globalInstance()->maxThreadCount()) {
        QThreadPool::globalInstance()->setMaxThreadCount(n);
    }
    ~PoolThreads() { QThreadPool::globalInstance()->setMaxThreadCount(saved); }
    PoolThreads(PoolThreads const&) = delete;
    PoolThreads& operator=(PoolThreads const&) = delete;

private:
    int saved;
};

}  // namespace velmo::test
