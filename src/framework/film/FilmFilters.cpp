/*
 * Registers one maker for each film filter under kinds 0 to 2. Every call of a maker builds a new
 * object, so makers share no filter state.
 */
#include "framework/film/FilmFilters.h"

#include "framework/GeneralFilter.h"
#include "framework/film/BlackAndWhite.h"
#include "framework/film/ColorFilm.h"
#include "framework/film/VelmoFilter.h"

void RegisterFilmFilters() {
    GeneralFilter::RegisterFilterKind(0, [] { return std::make_shared<BlackAndWhite>(); });
    GeneralFilter::RegisterFilterKind(1, [] { return std::make_shared<ColorFilm>(); });
    GeneralFilter::RegisterFilterKind(2, [] { return std::make_shared<VelmoFilter>(); });
}
