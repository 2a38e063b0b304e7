#include "pipelines/VelmoRenderPipeline.h"

#include "pipelines/SetupRenderStage.h"
#include "pipelines/VelmoMainRenderStage.h"

template <class T>
VelmoRenderPipeline<T>::VelmoRenderPipeline(Filter* owner) : ColorFilmRenderPipeline<T>(owner) {
    this->stages.clear();
    this->stages.push_back(std::make_shared<SetupRenderStage<T>>(this));
    this->stages.push_back(std::make_shared<VelmoMainRenderStage<T>>(this));
}

template class VelmoRenderPipeline<unsigned char>;
template class VelmoRenderPipeline<unsigned short>;
template class VelmoRenderPipeline<float>;
