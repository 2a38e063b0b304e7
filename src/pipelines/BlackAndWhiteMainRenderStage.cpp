/*
 * Splits the stage into block tasks and states how much input they need. An output rectangle is
 * widened on all sides by a margin that grows with the effects but is capped by the layer's size.
 * Whether the stage reads only the pixels it writes depends on blur and sharpening alone.
 */
#include "pipelines/BlackAndWhiteMainRenderStage.h"

#include <algorithm>

#include "effects/BlurAndSharpen.h"
#include "pipelines/BlackAndWhiteMainRenderStageTask.h"
#include "pipelines/ColorFilmInputMargin.h"
#include "pipelines/OneTaskPerBlock.h"

template <class T>
std::vector<std::shared_ptr<RenderStageTask<T>>> BlackAndWhiteMainRenderStage<T>::DivideIntoTasks(
    int threads, RenderParameters<T>* parameters) {
    return OneTaskPerBlock<T, BlackAndWhiteMainRenderStage<T>, BlackAndWhiteMainRenderStageTask<T>>(
        threads, parameters, this);
}

template <class T>
void BlackAndWhiteMainRenderStage<T>::InputAreaDesired(IntRect const& outputRect, IntRect const&,
                                                       RenderParameters<T> const* parameters,
                                                       Vector2<int>&, IntRect& inputRect) {
    inputRect = outputRect.Expanded(Margin(*parameters));
}

template <class T>
bool BlackAndWhiteMainRenderStage<T>::ReadsOnlyWhereItWrites(
    RenderParameters<T> const* parameters) const {
    // Blur and sharpening take in neighbouring pixels, which rendering over the source could
    // already have replaced.
    return !BlurAndSharpenActs(*parameters->parameters);
}

template <class T>
int BlackAndWhiteMainRenderStage<T>::Margin(RenderParameters<T> const& parameters) {
    FilterParameters const& keys = *parameters.parameters;
    // Four widths at full resolution fall short of what the recursive blurs
    // carry at render resolution; the larger of the two keeps every cutting
    // of a render alike. Beyond the layer's longer side a margin changes nothing.
    int const effects = std::max(ColorFilmInputMargin::EffectsTerm(keys, parameters.documentRect),
                                 ColorFilmInputMargin::ExactEffectsTerm(
                                     keys, parameters.documentRect, parameters.downscale));
    IntRect const& layer = parameters.scaledLayerRect;
    // An empty layer counts as length 0, so the cap cannot turn negative.
    int const longer = std::max(0, std::max(layer.Width(), layer.Height()));
    // The 2 is added after the cap. For a layer of 200 by 120, an effects term of 300 gives 202
    // and one of 10 gives 12.
    return std::min(effects, longer) + 2;
}

template class BlackAndWhiteMainRenderStage<unsigned char>;
template class BlackAndWhiteMainRenderStage<unsigned short>;
template class BlackAndWhiteMainRenderStage<float>;
