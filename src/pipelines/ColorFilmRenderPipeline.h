#pragma once

#include "framework/RenderPipeline.h"
#include "pipelines/SharedParameters.h"

// The Color Film render pipeline of one pixel depth, owned by its filter.
// Its layer lists go before the stages of the base when it is destroyed.
template <class T>
class ColorFilmRenderPipeline : public RenderPipeline<T> {
public:
    explicit ColorFilmRenderPipeline(Filter* owner) : RenderPipeline<T>(owner) {}

    SharedParameters<T> shared;
};

extern template class ColorFilmRenderPipeline<unsigned char>;
extern template class ColorFilmRenderPipeline<unsigned short>;
extern template class ColorFilmRenderPipeline<float>;
