#pragma once

#include "framework/RenderPipeline.h"
#include "pipelines/FilmRenderState.h"
#include "pipelines/LookBuilders.h"

// The Color Film render pipeline of one pixel depth, owned by its filter: a
// setup stage that loads the render's picture-layer lists for every block,
// then the main stage that renders the block in parallel, both driven by the
// look its builder makes for each render. Each render's lists start as
// copies of the pipeline's empty ones, which name the pictures' folder as it
// was when the filter was made, and are never filled; they go before the
// stages of the base when it is destroyed.
template <class T>
class ColorFilmRenderPipeline : public RenderPipeline<T> {
public:
    explicit ColorFilmRenderPipeline(Filter* owner,
                                     typename FilmRenderState<T>::Builder look = ColorFilmLook<T>);

    // Blocks of 1000 pixels and up to 2000 more as the user favours speed.
    std::vector<IntRect> DivideIntoBlocks(IntRect const& area,
                                          RenderRecord<T> const& record) const override;
    // As the block's set-up or its look's driver plans it (LeastBlockBytes).
    std::optional<std::size_t> LeastBlockBytes(RenderParameters<T> const& params) const override;
    // Copies of the empty lists: pictures are kept from one render to the
    // next only in the cache of layer pictures, which bounds what they take.
    std::unique_ptr<RenderContext::State> NewState(
        RenderContext::State const* earlier) const override;
    // Keeps nothing: a render's lists would hold its pictures beyond that
    // bound.
    void KeepState(std::shared_ptr<RenderContext::State const>) override {}

private:
    SharedParameters<T> const emptyLists;
    typename FilmRenderState<T>::Builder const lookBuilder;
};

extern template class ColorFilmRenderPipeline<unsigned char>;
extern template class ColorFilmRenderPipeline<unsigned short>;
extern template class ColorFilmRenderPipeline<float>;
