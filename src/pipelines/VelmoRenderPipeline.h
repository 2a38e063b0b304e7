#pragma once

#include "pipelines/ColorFilmRenderPipeline.h"

// The Velmo render pipeline of one pixel depth: a Color Film pipeline. Until
// the Velmo look's own main stage exists it renders the Color Film look.
template <class T>
class VelmoRenderPipeline : public ColorFilmRenderPipeline<T> {
public:
    explicit VelmoRenderPipeline(Filter* owner) : ColorFilmRenderPipeline<T>(owner) {}
};

extern template class VelmoRenderPipeline<unsigned char>;
extern template class VelmoRenderPipeline<unsigned short>;
extern template class VelmoRenderPipeline<float>;
