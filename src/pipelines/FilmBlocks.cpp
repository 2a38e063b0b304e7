#include "pipelines/FilmBlocks.h"

#include <algorithm>

int FilmBlockSide(int base, int speedFavor) {
    double const favor = speedFavor * 0.01;
    if (favor < 0.0) return base;
    return base + static_cast<int>(std::min(favor, 1.0) * 2000.0);
}

std::vector<IntRect> DivideIntoFilmBlocks(IntRect const& area, int base, int speedFavor) {
    return area.DivideIntoBlocks(FilmBlockSide(base, speedFavor));
}
