/*
 * Tells the render framework how the Color Film main stage is cut into tasks and which source area
 * a block needs. InputAreaDesired passes on what InputArea computes from the effects' margin and
 * the resize's source, and ReadsOnlyWhereItWrites reports when neither reaches beyond the pixels
 * written.
 */
#include "pipelines/ColorFilmMainRenderStage.h"

#include "effects/BlurAndSharpen.h"
#include "pipelines/ColorFilmInputMargin.h"
#include "pipelines/ColorFilmMainRenderStageTask.h"
#include "pipelines/OneTaskPerBlock.h"

template <class T>
std::vector<std::shared_ptr<RenderStageTask<T>>> ColorFilmMainRenderStage<T>::DivideIntoTasks(
    int threads, RenderParameters<T>* parameters) {
    return OneTaskPerBlock<T, ColorFilmMainRenderStage<T>, ColorFilmMainRenderStageTask<T>>(
        threads, parameters, this);
}

template <class T>
void ColorFilmMainRenderStage<T>::InputAreaDesired(IntRect const& outputRect, IntRect const&,
                                                   RenderParameters<T> const* parameters,
                                                   Vector2<int>&, IntRect& inputRect) {
    inputRect = InputArea(outputRect, *parameters);
}

template <class T>
bool ColorFilmMainRenderStage<T>::ReadsOnlyWhereItWrites(
    RenderParameters<T> const* parameters) const {
    // Both must hold: blur and sharpening read neighbours, and a resize that changes the layer's
    // size reads from elsewhere. One that keeps it only clamps values in place.
    return !BlurAndSharpenActs(*parameters->parameters) &&
           ColorFilmMainRenderStageTask<T>::ResizeKeepsSize(*parameters);
}

template <class T>
IntRect ColorFilmMainRenderStage<T>::InputArea(IntRect const& outputRect,
                                               RenderParameters<T> const& parameters) {
    // What the block's steps read: around the block, or around the source
    // its resize reads when the look resizes, as far as the effects reach.
    int const reach = ColorFilmInputMargin::EffectsMargin(
        *parameters.parameters, parameters.documentRect, parameters.downscale);
    // Empty when the factor is 0 or less, or when the block shows none of the scaled layer.
    IntRect const resized = ColorFilmMainRenderStageTask<T>::ResizeSource(parameters, outputRect);
    IntRect const area = outputRect.Expanded(reach);
    // The block stays in the area because the resize writes its result back there. At a factor of
    // 0.5 on a layer of 0..1000, a block at 250..350 samples 0..208; with a reach of 14 the union
    // is -14..364.
    return resized.IsEmpty() ? area : area.Union(resized.Expanded(reach));
}

template class ColorFilmMainRenderStage<unsigned char>;
template class ColorFilmMainRenderStage<unsigned short>;
template class ColorFilmMainRenderStage<float>;
