/*
 * Instantiates the shared parameters and the film render state once for each sample type.
 */
#include "pipelines/FilmRenderState.h"

template struct SharedParameters<unsigned char>;
template struct SharedParameters<unsigned short>;
template struct SharedParameters<float>;
template class FilmRenderState<unsigned char>;
template class FilmRenderState<unsigned short>;
template class FilmRenderState<float>;
