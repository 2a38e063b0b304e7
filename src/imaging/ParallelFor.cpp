/*
 * Spreads numbered items, or bands of rows cut from a rectangle, over the calling thread and
 * helpers from the executor's pool. ForEachRowBand gets its band height from RowBandRows, derives
 * the number of bands and hands them to ParallelFor, which runs them as items of Executor::Run.
 */
#include "imaging/ParallelFor.h"

#include <QThreadPool>
#include <algorithm>

#include "imaging/Executor.h"
#include "imaging/IntRect.h"

void ParallelFor(int count, int maxThreads, std::function<void(int)> const& work) {
    if (count <= 0) return;
    Executor::Plan plan;
    // The calling thread counts as one: 3 items with maxThreads 8 ask for 2 helpers.
    plan.helpers = std::max(0, std::min(count, maxThreads) - 1);
    plan.idleHelpersOnly = true;
    Executor::Run(
        static_cast<std::size_t>(count),
        [&work](std::size_t item) {
            work(static_cast<int>(item));
            return kZkSuccess;
        },
        plan);
}

int ParallelThreads(int maxThreads) {
    // The calling thread and the pool's helpers, together no more than the
    // pool has.
    return std::clamp(maxThreads, 1, std::max(1, Executor::Pool().maxThreadCount()));
}

int RowBandRows(int height, int maxThreads, int bandsPerThread) {
    // A band of fewer rows would cost more to hand over than to render.
    constexpr int kLeastRows = 8;
    int const bands = std::max(1, maxThreads) * std::max(1, bandsPerThread);
    // A height of 100 for 16 bands gives 7 rows, raised to 8; ForEachRowBand then cuts 13 bands,
    // the last of 4 rows.
    return std::max(kLeastRows, (height + bands - 1) / bands);
}

void ForEachRowBand(IntRect const& rect, int maxThreads,
                    std::function<void(IntRect const& band)> const& work, int bandsPerThread) {
    if (rect.IsEmpty()) return;
    int const threads = std::max(1, maxThreads);
    int const rows = RowBandRows(rect.Height(), threads, bandsPerThread);
    int const count = (rect.Height() + rows - 1) / rows;
    ParallelFor(count, threads, [&](int band) {
        int const top = rect.top + band * rows;
        work(IntRect(rect.left, top, rect.right, std::min(rect.bottom, top + rows)));
    });
}
