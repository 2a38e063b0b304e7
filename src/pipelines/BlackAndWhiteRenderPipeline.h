#pragma once

#include "framework/RenderPipeline.h"

// The Black and White render pipeline of one pixel depth, owned by its filter.
template <class T>
class BlackAndWhiteRenderPipeline : public RenderPipeline<T> {
public:
    explicit BlackAndWhiteRenderPipeline(Filter* owner) : RenderPipeline<T>(owner) {}
};

extern template class BlackAndWhiteRenderPipeline<unsigned char>;
extern template class BlackAndWhiteRenderPipeline<unsigned short>;
extern template class BlackAndWhiteRenderPipeline<float>;
