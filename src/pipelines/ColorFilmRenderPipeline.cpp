#include "pipelines/ColorFilmRenderPipeline.h"

#include "pipelines/BlockRoom.h"
#include "pipelines/FilmBlocks.h"
#include "pipelines/FilmMainRenderStage.h"
#include "pipelines/SetupRenderStage.h"

template <class T>
ColorFilmRenderPipeline<T>::ColorFilmRenderPipeline(Filter* owner,
                                                    typename FilmRenderState<T>::Builder look)
    : RenderPipeline<T>(owner), lookBuilder(look) {
    this->stages.push_back(std::make_shared<SetupRenderStage<T>>(this));
    this->stages.push_back(std::make_shared<FilmMainRenderStage<T>>(this));
}

template <class T>
std::vector<IntRect> ColorFilmRenderPipeline<T>::DivideIntoBlocks(
    IntRect const& area, RenderRecord<T> const& record) const {
    // The main task cuts a block its working images would not fit in into
    // pieces by itself, as few as its memory allows: each piece works out the
    // margin its blurs need, and fewer pieces work out fewer margins.
    RenderContext const& context = *record.context;
    if (context.blocksWriteStraightOut) return {area};
    return DivideIntoFilmBlocks(area, 1000, context.speedFavor);
}

template <class T>
std::optional<std::size_t> ColorFilmRenderPipeline<T>::LeastBlockBytes(
    RenderParameters<T> const& params) const {
    return ::LeastBlockBytes(LookOf(params), params);
}

template <class T>
std::unique_ptr<RenderContext::State> ColorFilmRenderPipeline<T>::NewState(
    RenderContext::State const*) const {
    return std::make_unique<FilmRenderState<T>>(lookBuilder, emptyLists);
}

template class ColorFilmRenderPipeline<unsigned char>;
template class ColorFilmRenderPipeline<unsigned short>;
template class ColorFilmRenderPipeline<float>;
