#include "pipelines/VelmoMainRenderStage.h"

#include "pipelines/OneTaskPerBlock.h"
#include "pipelines/VelmoMainRenderStageTask.h"

template <class T>
std::vector<std::shared_ptr<RenderStageTask<T>>> VelmoMainRenderStage<T>::DivideIntoTasks(
    int threads, RenderParameters<T>* parameters) {
    return OneTaskPerBlock<T, VelmoMainRenderStage<T>, VelmoMainRenderStageTask<T>>(
        threads, parameters, this);
}

template class VelmoMainRenderStage<unsigned char>;
template class VelmoMainRenderStage<unsigned short>;
template class VelmoMainRenderStage<float>;
