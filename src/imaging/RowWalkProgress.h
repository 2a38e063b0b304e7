#pragma once

#include <cstdint>

#include "imaging/IntRect.h"
#include "imaging/Progress.h"

// Progress of a row-by-row walk over a rectangle, reported as the pixel
// iterators do: after every finished row, from + visited / total × (to − from),
// so the last report is exactly `to`. A null sink reports nothing.
class RowWalkProgress {
public:
    RowWalkProgress(ProgressUpdateSink* sink, IntRect const& rect, double from, double to)
        : sink(sink),
          from(from),
          to(to),
          rowPixels(static_cast<std::uint32_t>(rect.Width())),
          total(static_cast<std::uint32_t>(rect.Width()) *
                static_cast<std::uint32_t>(rect.Height())) {}

    void RowDone() {
        visited += rowPixels;
        if (sink) sink->Update(from + static_cast<double>(visited) / total * (to - from));
    }

private:
    ProgressUpdateSink* sink;
    double from;
    double to;
    std::uint32_t rowPixels;
    std::uint32_t total;
    std::uint32_t visited = 0;
};
