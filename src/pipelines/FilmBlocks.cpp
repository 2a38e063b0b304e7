/*
 * Sets the side of a film render's blocks from the speed preference, cuts an area by it, and
 * compares what such blocks would read with what the area read in one piece would.
 */
#include "pipelines/FilmBlocks.h"

#include <algorithm>

#include "pipelines/BlockPlan.h"
#include "pipelines/FilmLookState.h"

int FilmBlockSide(int base, int speedFavor) {
    double const favor = speedFavor * 0.01;
    if (favor < 0.0) return base;
    // A preference of 50 adds 1000 pixels to base; above 100 the addition stays at 2000.
    return base + static_cast<int>(std::min(favor, 1.0) * 2000.0);
}

std::vector<IntRect> DivideIntoFilmBlocks(IntRect const& area, int base, int speedFavor) {
    return area.DivideIntoBlocks(FilmBlockSide(base, speedFavor));
}

template <class T>
bool FarReadingBlocks(std::vector<IntRect> const& blocks, IntRect const& area,
                      RenderRecord<T> const& record) {
    // Fewer than two blocks repeat no margin, so the look is not asked for.
    if (blocks.size() < 2) return false;
    FilmLook<T> const& look = LookOf(record);
    auto const worked = [&](IntRect const& rect) {
        // Clipped to the layer, since no margin exists beyond its edge.
        IntRect const read = look.Reads(rect).Intersection(record.scaledLayerRect);
        return static_cast<double>(read.Width()) * static_cast<double>(read.Height());
    };
    double total = 0.0;
    for (IntRect const& block : blocks) total += worked(block);
    return total > kWorkAtMost * worked(area);
}

template bool FarReadingBlocks(std::vector<IntRect> const&, IntRect const&,
                               RenderRecord<unsigned char> const&);
template bool FarReadingBlocks(std::vector<IntRect> const&, IntRect const&,
                               RenderRecord<unsigned short> const&);
template bool FarReadingBlocks(std::vector<IntRect> const&, IntRect const&,
                               RenderRecord<float> const&);
