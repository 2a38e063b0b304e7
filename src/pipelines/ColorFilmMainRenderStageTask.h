#pragma once

#include <functional>

#include "framework/RenderStageTask.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"
#include "pipelines/ColorFilmProgressShares.h"

template <class T>
struct SharedParameters;

// Renders one square of a block for the Color Film look: a float working
// image over the square plus the stage's margin runs the look's effects in a
// fixed order, and is blended into the square at the output intensity.
template <class T>
class ColorFilmMainRenderStageTask : public TileRenderStageTask<T> {
public:
    using TileRenderStageTask<T>::TileRenderStageTask;

    void Process() override;

    // The tone curve of the parameters, push processing added to its master
    // contrast, on every pixel.
    void GammaAndCurve(RenderParameters<T>* params, ProgressRange& range, Image<float>& image);
    // The picture scaled by IMrs about the layer's centre, opaque black around it.
    void ImageResize(RenderParameters<T>* params, Image<float>& image);
    // The colours recorded by up to three film strips and combined through their dyes.
    void FilmStrip(RenderParameters<T>* params, ProgressRange& range, Image<float>& image);
    // A lens filter colour, then saturation by hue.
    void ColorFilter(RenderParameters<T>* params, ProgressRange& range, Image<float>& image);
    // Seeded colour noise in hue, saturation and brightness, by brightness band.
    void Grain(RenderParameters<T>* params, ProgressRange& range, Image<float>& image);

protected:
    // The progress range of one effect within the task's own progress.
    using StepRange = std::function<ProgressRange(ColorFilmProgressShares::Share)>;
    // The effects that run on the float working image, in the look's order.
    using WorkingSteps = std::function<void(Image<float>& working, StepRange const& range)>;

    // The frame every film look shares: the square copied from the input, a
    // float working image over square and margin handed to `steps` and blended
    // back at the output intensity, then dust and scratches (when `dust`) and
    // the selection mask on the square.
    void ProcessSquare(bool dust, WorkingSteps const& steps);

    // The picture-layer lists the setup stage filled for this block.
    SharedParameters<T> const& Layers() const;
};

extern template class ColorFilmMainRenderStageTask<unsigned char>;
extern template class ColorFilmMainRenderStageTask<unsigned short>;
extern template class ColorFilmMainRenderStageTask<float>;
