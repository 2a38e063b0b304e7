/*
 * Tells the renderer how a Velmo block is divided into tasks and whether its pixels depend on
 * others around them.
 */
#include "pipelines/VelmoMainRenderStage.h"

#include "effects/BlurAndSharpen.h"
#include "framework/ParameterKey.h"
#include "pipelines/OneTaskPerBlock.h"
#include "pipelines/VelmoMainRenderStageTask.h"

template <class T>
std::vector<std::shared_ptr<RenderStageTask<T>>> VelmoMainRenderStage<T>::DivideIntoTasks(
    int threads, RenderParameters<T>* parameters) {
    return OneTaskPerBlock<T, VelmoMainRenderStage<T>, VelmoMainRenderStageTask<T>>(
        threads, parameters, this);
}

// Each gate is tested before its effect: with CBln off the blur settings do not matter, and with
// CBfr off ResizeKeepsSize is not called. A gate that is on but whose effect does nothing still
// leaves the answer true.
template <class T>
bool VelmoMainRenderStage<T>::ReadsOnlyWhereItWrites(RenderParameters<T> const* parameters) const {
    FilterParameters const& p = *parameters->parameters;
    bool const blurs = p.GetParameter<bool>("CBln"_key) && BlurAndSharpenActs(p);
    bool const resizes = p.GetParameter<bool>("CBfr"_key) &&
                         !ColorFilmMainRenderStageTask<T>::ResizeKeepsSize(*parameters);
    return !blurs && !resizes;
}

template class VelmoMainRenderStage<unsigned char>;
template class VelmoMainRenderStage<unsigned short>;
template class VelmoMainRenderStage<float>;
