#include "pipelines/FilmBlocks.h"

#include <QSettings>
#include <algorithm>

#include "framework/SettingsKeys.h"

int FilmBlockSide(int base) {
    int const preference = QSettings().value(SPEED_FAVOR_FACTOR_STR, 50).toInt();
    double const favor = preference * 0.01;
    if (favor < 0.0) return base;
    return base + static_cast<int>(std::min(favor, 1.0) * 2000.0);
}

std::vector<IntRect> DivideIntoFilmBlocks(IntRect const& area, int base) {
    return area.DivideIntoBlocks(FilmBlockSide(base));
}
