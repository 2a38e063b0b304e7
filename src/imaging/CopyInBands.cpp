#include "imaging/CopyInBands.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

namespace {

// Large enough that handing a band over costs little next to copying it.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;

// Shared by the calling thread and the helpers; a helper that starts after
// the last band was taken finds nothing to do, so it must not outlive this.
struct Bands {
    ZkImageBuffer* to = nullptr;
    ZkImageBuffer const* from = nullptr;
    IntRect region;
    int rowsPerBand = 1;
    int count = 0;
    // Stored with release once the above is set: taking a band acquires it.
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0;

    void Work() {
        for (int band = next.fetch_add(1, std::memory_order_acq_rel); band < count;
             band = next.fetch_add(1, std::memory_order_acq_rel)) {
            int const top = region.top + band * rowsPerBand;
            int const bottom = std::min(region.bottom, top + rowsPerBand);
            to->CopyFrom(IntRect(region.left, top, region.right, bottom), *from);
            std::lock_guard lock(mutex);
            if (++done == count) finished.notify_all();
        }
    }
};

}  // namespace

void CopyInBands(ZkImageBuffer& to, IntRect const& rect, ZkImageBuffer const& from) {
    IntRect const region = rect.Intersection(from.bounds).Intersection(to.bounds);
    if (region.IsEmpty()) return;
    std::size_t const rowBytes = static_cast<std::size_t>(region.Width()) * to.pixelBytes;
    int const rowsPerBand = static_cast<int>(std::max<std::size_t>(1, kBandBytes / rowBytes));
    int const count = (region.Height() + rowsPerBand - 1) / rowsPerBand;
    QThreadPool* const pool = QThreadPool::globalInstance();
    int const helpers = std::min(count, pool->maxThreadCount()) - 1;
    if (helpers <= 0) {
        to.CopyFrom(region, from);
        return;
    }
    auto const bands = std::make_shared<Bands>();
    bands->to = &to;
    bands->from = &from;
    bands->region = region;
    bands->rowsPerBand = rowsPerBand;
    bands->count = count;
    bands->next.store(0, std::memory_order_release);
    for (int i = 0; i < helpers; ++i) {
        try {
            pool->start([bands] { bands->Work(); });
        } catch (...) {
            break;  // the calling thread copies what no helper takes
        }
    }
    bands->Work();
    std::unique_lock lock(bands->mutex);
    bands->finished.wait(lock, [&] { return bands->done == bands->count; });
}
