/*
 * Copies the part of a rectangle that both buffers cover, split into bands of whole rows that
 * share no row of the target.
 */
#include "imaging/CopyInBands.h"

#include <algorithm>
#include <cstddef>

#include "imaging/ParallelFor.h"

namespace {

// Large enough that handing a band over costs little next to copying it.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;

}  // namespace

void CopyInBands(ZkImageBuffer& to, IntRect const& rect, ZkImageBuffer const& from) {
    IntRect const region = rect.Intersection(from.bounds).Intersection(to.bounds);
    if (region.IsEmpty()) return;
    std::size_t const rowBytes = static_cast<std::size_t>(region.Width()) * to.pixelBytes;
    // Rows of 4000 bytes go 262 to a band, so 600 rows make 3 bands, the last of 76; a row over
    // the band size goes alone.
    int const rowsPerBand = static_cast<int>(std::max<std::size_t>(1, kBandBytes / rowBytes));
    int const count = (region.Height() + rowsPerBand - 1) / rowsPerBand;
    ParallelFor(count, count, [&](int band) {
        int const top = region.top + band * rowsPerBand;
        int const bottom = std::min(region.bottom, top + rowsPerBand);
        to.CopyFrom(IntRect(region.left, top, region.right, bottom), from);
    });
}
