/*
 * Ties the kind numbers 0 to 2 to factories that build a new filter on each call, after installing
 * the decoder for the pictures in layers.
 */
#include "film/FilmFilters.h"

#include "film/BlackAndWhite.h"
#include "film/ColorFilm.h"
#include "film/VelmoFilter.h"
#include "framework/GeneralFilter.h"
#include "pipelines/HostLayerPictureDecoder.h"

void RegisterFilmFilters() {
    InstallHostLayerPictureDecoder();
    GeneralFilter::RegisterFilterKind(0, [] { return std::make_shared<BlackAndWhite>(); });
    GeneralFilter::RegisterFilterKind(1, [] { return std::make_shared<ColorFilm>(); });
    GeneralFilter::RegisterFilterKind(2, [] { return std::make_shared<VelmoFilter>(); });
}
