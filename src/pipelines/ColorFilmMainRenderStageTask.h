#pragma once

#include <functional>
#include <vector>

#include "effects/FilmOperation.h"
#include "framework/RenderStageTask.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"
#include "pipelines/ColorFilmLook.h"
#include "pipelines/ColorFilmProgressShares.h"

template <class T>
struct SharedParameters;

// Renders one block for the Color Film look: a float working image over the
// block plus the stage's margin runs the look's operations in their order,
// and is blended into the block at the output intensity. Operations that
// change nothing with the render's parameters are left out. Operations that
// work pixel by pixel run together, one pass on bands of rows in parallel
// for each run of them; those that read neighbours run once over the whole
// working image, parallel inside. When each of those works within each
// channel apart, the working image is held one channel at a time, the
// operations before it worked out again for each channel on a few rows at a
// time. Without any of those, each band works on a float copy of its own
// rows, and a look that changes nothing at all is the block's copy. The
// operations are made once per render, by the first task that asks.
template <class T>
class ColorFilmMainRenderStageTask : public TileRenderStageTask<T> {
public:
    using TileRenderStageTask<T>::TileRenderStageTask;

    void Process() override;

    // Each of these applies one operation of the look, prepared from params
    // for the one call.

    // The tone curve of the parameters, push processing added to its master
    // contrast, on every pixel.
    void GammaAndCurve(RenderParameters<T>* params, ProgressRange& range, Image<float>& image);
    // The picture scaled by IMrs about the layer's centre, opaque black
    // around it, written over the pixels of `needed` (the others keep theirs).
    void ImageResize(RenderParameters<T>* params, Image<float>& image, IntRect const& needed);
    // The source pixels ImageResize reads for the pixels of `needed`
    // (empty when it reads none).
    static IntRect ResizeSource(RenderParameters<T> const& params, IntRect const& needed);
    // IMrs scales the layer to its own size: the resize only brings every
    // sample into 0..1, pixel by pixel.
    static bool ResizeKeepsSize(RenderParameters<T> const& params);
    // The colours recorded by up to three film strips and combined through their dyes.
    void FilmStrip(RenderParameters<T>* params, ProgressRange& range, Image<float>& image);
    // Whether FilmStrip changes an image of this layout: a strip is on.
    static bool FilmStripActs(FilterParameters const& parameters, PixelOrganization const& layout);
    // A lens filter colour, then saturation by hue.
    void ColorFilter(RenderParameters<T>* params, ProgressRange& range, Image<float>& image);
    // Whether ColorFilter changes anything: a filter or a saturation is set.
    static bool ColorFilterActs(FilterParameters const& parameters);
    // Seeded colour noise in hue, saturation and brightness, by brightness band.
    void Grain(RenderParameters<T>* params, ProgressRange& range, Image<float>& image);

    // The threads the task's steps may use.
    int threads = 1;

protected:
    using Share = ColorFilmProgressShares::Share;
    using Step = ColorFilmLook::Step;
    // The progress range of one share within the task's own progress.
    using StepRange = std::function<ProgressRange(Share)>;

    // The frame every film look shares: the block copied from the input, a
    // float working image over block and margin worked on by the look's
    // steps in their order and blended back at the output intensity, then
    // dust and scratches (when the look has them) and the selection mask on
    // the block.
    void ProcessBlock(ColorFilmLook const& look);
    // The indexes of the steps that change anything, in their order.
    static std::vector<std::size_t> ActingSteps(std::vector<Step> const& steps);

    // This render's look, made by the first task that asks.
    ColorFilmLook const& Look();
    // The look of the render's parameters and picture layers.
    virtual ColorFilmLook MakeLook();

    // The render's state: its picture-layer lists (filled by the setup stage
    // for this block) and its look.
    SharedParameters<T>& State() const;
    // What the render's operations are prepared for: its rectangles and the
    // tile's pixel layout.
    OperationFrame Frame() const;
};

extern template class ColorFilmMainRenderStageTask<unsigned char>;
extern template class ColorFilmMainRenderStageTask<unsigned short>;
extern template class ColorFilmMainRenderStageTask<float>;
