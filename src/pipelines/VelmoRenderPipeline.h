#pragma once

#include "pipelines/ColorFilmRenderPipeline.h"

// The Velmo render pipeline of one pixel depth: the Color Film pipeline
// driving the Velmo look, whose effects the Film, Lens and Frame gates
// switch.
template <class T>
class VelmoRenderPipeline : public ColorFilmRenderPipeline<T> {
public:
    explicit VelmoRenderPipeline(Filter* owner);
};

extern template class VelmoRenderPipeline<unsigned char>;
extern template class VelmoRenderPipeline<unsigned short>;
extern template class VelmoRenderPipeline<float>;
