#pragma once

#include <climits>
#include <functional>
#include <vector>

#include "effects/layers/LayerPictureReading.h"
#include "effects/layers/MultipleLayers.h"

namespace velmo::test {

// Every picture to decode stored, none held in memory.
inline constexpr int kEveryPictureStored = INT_MAX;

// Reads the lists' pictures over `area` as a render's set-up stage does: their
// headers first (LayerPictureReading), then the `stored` largest of those to
// decode go to the room's store and the others are held in memory, decoded
// side by side on up to `threads` threads.
inline void ReadInARender(std::vector<MultipleLayers*> const& lists, IntRect const& area,
                          LayerPictureRoom const& room, int stored = 0, int threads = 1,
                          std::function<void(double pixels)> const& rowsDecoded = {}) {
    LayerPictureReading reading(lists, area, threads);
    reading.StoreLargest(stored);
    reading.Read(rowsDecoded, threads, &room);
}

}  // namespace velmo::test
