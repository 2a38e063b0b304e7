#pragma once

#include <mutex>

#include "imaging/Progress.h"

// Progress of the rows (or lines) of an area worked in bands on any threads:
// each band done adds its rows, and from + done / rows × (to − from) is
// reported under a lock, so what the sink hears only grows and ends at `to`.
// A null sink hears nothing.
class BandsProgress {
public:
    BandsProgress(ProgressUpdateSink* sink, double from, double to, long rows)
        : sink(sink), from(from), to(to), rows(rows) {}

    void Done(long bandRows) {
        if (!sink) return;
        std::lock_guard lock(mutex);
        done += bandRows;
        sink->Update(rows > 0 ? from + static_cast<double>(done) / rows * (to - from) : to);
    }

private:
    ProgressUpdateSink* const sink;
    double const from;
    double const to;
    long const rows;
    std::mutex mutex;
    long done = 0;
};
