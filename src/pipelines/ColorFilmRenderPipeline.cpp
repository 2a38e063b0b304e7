#include "pipelines/ColorFilmRenderPipeline.h"

#include "pipelines/ColorFilmMainRenderStage.h"
#include "pipelines/FilmBlocks.h"
#include "pipelines/SetupRenderStage.h"

template <class T>
ColorFilmRenderPipeline<T>::ColorFilmRenderPipeline(Filter* owner) : RenderPipeline<T>(owner) {
    this->stages.push_back(std::make_shared<SetupRenderStage<T>>(this));
    this->stages.push_back(std::make_shared<ColorFilmMainRenderStage<T>>(this));
}

template <class T>
std::vector<IntRect> ColorFilmRenderPipeline<T>::DivideIntoBlocks(IntRect const& area) const {
    return DivideIntoFilmBlocks(area, 1000);
}

template class ColorFilmRenderPipeline<unsigned char>;
template class ColorFilmRenderPipeline<unsigned short>;
template class ColorFilmRenderPipeline<float>;
