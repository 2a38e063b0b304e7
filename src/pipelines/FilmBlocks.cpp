#include "pipelines/FilmBlocks.h"

#include <algorithm>

#include "pipelines/BlockPlan.h"
#include "pipelines/FilmLookState.h"

int FilmBlockSide(int base, int speedFavor) {
    double const favor = speedFavor * 0.01;
    if (favor < 0.0) return base;
    return base + static_cast<int>(std::min(favor, 1.0) * 2000.0);
}

std::vector<IntRect> DivideIntoFilmBlocks(IntRect const& area, int base, int speedFavor) {
    return area.DivideIntoBlocks(FilmBlockSide(base, speedFavor));
}

template <class T>
std::vector<IntRect> FilmRenderBlocks(IntRect const& area, int base,
                                      RenderRecord<T> const& record) {
    std::vector<IntRect> const blocks =
        DivideIntoFilmBlocks(area, base, record.context->speedFavor);
    if (blocks.size() < 2) return blocks;
    FilmLook<T> const& look = LookOf(record);
    auto const worked = [&](IntRect const& block) {
        IntRect const read = look.Reads(block).Intersection(record.scaledLayerRect);
        return static_cast<double>(read.Width()) * static_cast<double>(read.Height());
    };
    double total = 0.0;
    for (IntRect const& block : blocks) total += worked(block);
    if (total > kWorkAtMost * worked(area)) return {area};
    return blocks;
}

template std::vector<IntRect> FilmRenderBlocks(IntRect const&, int,
                                               RenderRecord<unsigned char> const&);
template std::vector<IntRect> FilmRenderBlocks(IntRect const&, int,
                                               RenderRecord<unsigned short> const&);
template std::vector<IntRect> FilmRenderBlocks(IntRect const&, int, RenderRecord<float> const&);
