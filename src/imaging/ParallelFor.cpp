#include "imaging/ParallelFor.h"

#include <QRunnable>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "imaging/IntRect.h"

namespace {

// The items, taken in turn by the calling thread and its helpers.
struct Items {
    std::function<void(int)> const* work = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable helperEnded;
    int helpersRunning = 0;
    std::exception_ptr failure;

    void Work() {
        for (int item = next.fetch_add(1, std::memory_order_relaxed); item < count;
             item = next.fetch_add(1, std::memory_order_relaxed)) {
            try {
                (*work)(item);
            } catch (...) {
                next.store(count, std::memory_order_relaxed);
                std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
                return;
            }
        }
    }
};

// A helper on a pool thread. The calling thread owns it and deletes it once
// it has ended; the items are handed over through an atomic, which the
// thread sanitizer sees, whatever the pool synchronises internally.
class Helper : public QRunnable {
public:
    explicit Helper(Items* items) {
        setAutoDelete(false);
        shared.store(items, std::memory_order_release);
    }

    void run() override {
        Items* const items = shared.load(std::memory_order_acquire);
        items->Work();
        std::lock_guard lock(items->mutex);
        if (--items->helpersRunning == 0) items->helperEnded.notify_all();
    }

private:
    std::atomic<Items*> shared{nullptr};
};

}  // namespace

void ParallelFor(int count, int maxThreads, std::function<void(int)> const& work) {
    if (count <= 0) return;
    QThreadPool* const pool = QThreadPool::globalInstance();
    int const wanted = std::min({count, maxThreads, pool->maxThreadCount()}) - 1;
    if (wanted <= 0) {
        for (int item = 0; item < count; ++item) work(item);
        return;
    }
    Items items;
    items.work = &work;
    items.count = count;
    std::vector<std::unique_ptr<Helper>> helpers;
    for (int i = 0; i < wanted; ++i) {
        helpers.push_back(std::make_unique<Helper>(&items));
        {
            std::lock_guard lock(items.mutex);
            ++items.helpersRunning;
        }
        if (!pool->tryStart(helpers.back().get())) {
            std::lock_guard lock(items.mutex);
            --items.helpersRunning;
            break;
        }
    }
    items.Work();
    std::unique_lock lock(items.mutex);
    items.helperEnded.wait(lock, [&] { return items.helpersRunning == 0; });
    if (items.failure) std::rethrow_exception(items.failure);
}

void ForEachRowBand(IntRect const& rect, int maxThreads,
                    std::function<void(IntRect const& band)> const& work) {
    if (rect.IsEmpty()) return;
    // A few bands per thread even out their costs; a band of fewer rows would
    // cost more to hand over than to render.
    constexpr int kBandsPerThread = 4, kLeastRows = 8;
    int const threads = std::max(1, maxThreads);
    int const rows = std::max(
        kLeastRows, (rect.Height() + threads * kBandsPerThread - 1) / (threads * kBandsPerThread));
    int const count = (rect.Height() + rows - 1) / rows;
    ParallelFor(count, threads, [&](int band) {
        int const top = rect.top + band * rows;
        work(IntRect(rect.left, top, rect.right, std::min(rect.bottom, top + rows)));
    });
}
