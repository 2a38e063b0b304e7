/*
 * Runs the main stage's grain step by passing the working image, the render's parameters and the
 * progress range straight to ColorGrain.
 */
#include "effects/ColorGrain.h"
#include "pipelines/ColorFilmMainRenderStageTask.h"

template <class T>
void ColorFilmMainRenderStageTask<T>::Grain(RenderParameters<T>* params, ProgressRange& range,
                                            Image<float>& image) {
    ColorGrain<T>(params, range, image);
}

// The body is visible in this file alone, so each pixel type needs its own line here; the working
// image is float for all three.
template void ColorFilmMainRenderStageTask<unsigned char>::Grain(RenderParameters<unsigned char>*,
                                                                 ProgressRange&, Image<float>&);
template void ColorFilmMainRenderStageTask<unsigned short>::Grain(RenderParameters<unsigned short>*,
                                                                  ProgressRange&, Image<float>&);
template void ColorFilmMainRenderStageTask<float>::Grain(RenderParameters<float>*, ProgressRange&,
                                                         Image<float>&);
