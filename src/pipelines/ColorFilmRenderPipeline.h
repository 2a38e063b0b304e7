#pragma once

#include "framework/RenderPipeline.h"
#include "pipelines/SharedParameters.h"

// The Color Film render pipeline of one pixel depth, owned by its filter: a
// setup stage that loads the picture-layer lists for every block, then the
// main stage that renders the block in parallel. Its layer lists go
// before the stages of the base when it is destroyed.
template <class T>
class ColorFilmRenderPipeline : public RenderPipeline<T> {
public:
    explicit ColorFilmRenderPipeline(Filter* owner);

    SharedParameters<T>* GetSharedParameters() { return &shared; }
    // Blocks of 1000 pixels and up to 2000 more as the user favours speed.
    std::vector<IntRect> DivideIntoBlocks(IntRect const& area) const override;

private:
    SharedParameters<T> shared;
};

extern template class ColorFilmRenderPipeline<unsigned char>;
extern template class ColorFilmRenderPipeline<unsigned short>;
extern template class ColorFilmRenderPipeline<float>;
