#include "imaging/CopyInBands.h"

#include <QRunnable>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Large enough that handing a band over costs little next to copying it.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;

// The copy's bands, taken in turn by the calling thread and its helpers.
struct Bands {
    ZkImageBuffer* to = nullptr;
    ZkImageBuffer const* from = nullptr;
    IntRect region;
    int rowsPerBand = 1;
    int count = 0;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable helperEnded;
    int helpersRunning = 0;

    void Work() {
        for (int band = next.fetch_add(1, std::memory_order_relaxed); band < count;
             band = next.fetch_add(1, std::memory_order_relaxed)) {
            int const top = region.top + band * rowsPerBand;
            int const bottom = std::min(region.bottom, top + rowsPerBand);
            to->CopyFrom(IntRect(region.left, top, region.right, bottom), *from);
        }
    }
};

// A helper on a pool thread. The calling thread owns it and deletes it once
// it has ended; the bands are handed over through an atomic, which the
// thread sanitizer sees, whatever the pool synchronises internally.
class Helper : public QRunnable {
public:
    explicit Helper(Bands* bands) {
        setAutoDelete(false);
        shared.store(bands, std::memory_order_release);
    }

    void run() override {
        Bands* const bands = shared.load(std::memory_order_acquire);
        bands->Work();
        std::lock_guard lock(bands->mutex);
        if (--bands->helpersRunning == 0) bands->helperEnded.notify_all();
    }

private:
    std::atomic<Bands*> shared{nullptr};
};

}  // namespace

void CopyInBands(ZkImageBuffer& to, IntRect const& rect, ZkImageBuffer const& from) {
    IntRect const region = rect.Intersection(from.bounds).Intersection(to.bounds);
    if (region.IsEmpty()) return;
    std::size_t const rowBytes = static_cast<std::size_t>(region.Width()) * to.pixelBytes;
    int const rowsPerBand = static_cast<int>(std::max<std::size_t>(1, kBandBytes / rowBytes));
    int const count = (region.Height() + rowsPerBand - 1) / rowsPerBand;
    QThreadPool* const pool = QThreadPool::globalInstance();
    int const wanted = std::min(count, pool->maxThreadCount()) - 1;
    if (wanted <= 0) {
        to.CopyFrom(region, from);
        return;
    }
    Bands bands;
    bands.to = &to;
    bands.from = &from;
    bands.region = region;
    bands.rowsPerBand = rowsPerBand;
    bands.count = count;
    // Only helpers that start at once are used: one queued behind busy pool
    // threads would keep this thread waiting for nothing.
    std::vector<std::unique_ptr<Helper>> helpers;
    for (int i = 0; i < wanted; ++i) {
        helpers.push_back(std::make_unique<Helper>(&bands));
        {
            std::lock_guard lock(bands.mutex);
            ++bands.helpersRunning;
        }
        if (!pool->tryStart(helpers.back().get())) {
            std::lock_guard lock(bands.mutex);
            --bands.helpersRunning;
            break;
        }
    }
    bands.Work();
    std::unique_lock lock(bands.mutex);
    bands.helperEnded.wait(lock, [&] { return bands.helpersRunning == 0; });
}
