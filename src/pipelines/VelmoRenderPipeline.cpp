/*
 * Binds VelmoLook to the Color Film pipeline for three pixel types, and adds nothing else.
 */
#include "pipelines/VelmoRenderPipeline.h"

template <class T>
VelmoRenderPipeline<T>::VelmoRenderPipeline(Filter* owner)
    : ColorFilmRenderPipeline<T>(owner, VelmoLook<T>) {}

template class VelmoRenderPipeline<unsigned char>;
template class VelmoRenderPipeline<unsigned short>;
template class VelmoRenderPipeline<float>;
