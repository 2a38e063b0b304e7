#include "pipelines/BlackAndWhiteRenderPipeline.h"

#include "pipelines/BlackAndWhiteLook.h"
#include "pipelines/FilmBlocks.h"
#include "pipelines/FilmMainRenderStage.h"

template <class T>
BlackAndWhiteRenderPipeline<T>::BlackAndWhiteRenderPipeline(Filter* owner)
    : RenderPipeline<T>(owner) {
    this->stages.push_back(std::make_shared<FilmMainRenderStage<T>>(this));
}

template <class T>
std::vector<IntRect> BlackAndWhiteRenderPipeline<T>::DivideIntoBlocks(
    IntRect const& area, RenderContext const& context) const {
    return DivideIntoFilmBlocks(area, 1500, context.speedFavor);
}

template <class T>
std::unique_ptr<RenderContext::State> BlackAndWhiteRenderPipeline<T>::NewState(
    RenderContext::State const*) const {
    return std::make_unique<BlackAndWhiteState<T>>();
}

template class BlackAndWhiteRenderPipeline<unsigned char>;
template class BlackAndWhiteRenderPipeline<unsigned short>;
template class BlackAndWhiteRenderPipeline<float>;
