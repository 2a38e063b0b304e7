#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "framework/RenderStageTask.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"
#include "pipelines/ColorFilmProgressShares.h"

template <class T>
struct SharedParameters;
class MultipleLayers;

// Renders one block for the Color Film look: a float working image over the
// block plus the stage's margin runs the look's effects in a fixed order, and
// is blended into the block at the output intensity. Steps that change nothing
// with the render's parameters are left out. Steps that work pixel by pixel
// run together, one pass on bands of rows in parallel for each run of them;
// steps that read neighbours run once over the whole working image, parallel
// inside. When each of those works within each channel apart, the working
// image is held one channel at a time, the steps before it worked out again
// for each channel on a few rows at a time. Without any of those, each band
// works on a float copy of its own rows, and a look that changes nothing at
// all is the block's copy.
template <class T>
class ColorFilmMainRenderStageTask : public TileRenderStageTask<T> {
public:
    using TileRenderStageTask<T>::TileRenderStageTask;

    void Process() override;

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
    // The progress range of one effect within the task's own progress.
    using StepRange = std::function<ProgressRange(Share)>;
    // One effect of the look on the float working image.
    struct WorkingStep {
        // The step reads pixels around the ones it writes: it runs once over
        // the whole working image. Any other step runs on bands of rows in
        // parallel, and after the last step that reads neighbours on the
        // block's pixels only.
        bool readsNeighbours = false;
        // The share a banded step has done when it ends.
        std::optional<Share> share;
        std::function<void(RenderParameters<T>* params, StepRange const& range,
                           Image<float>& image)>
            run;
        // The step is the resize: what the steps before it work on is what
        // it reads for the block.
        bool resizes = false;
        // The step changes pixels with this render's parameters (decided once
        // per render, when the step is made).
        bool acts = true;
        // The step only brings samples into 0..1: it changes nothing where
        // they all arrive there.
        enum class Clamps { kNothing, kColours, kEverySample } clamps = Clamps::kNothing;
        // Set when the step reads neighbours within each channel only: on a
        // one-channel image holding one colour sample of every working pixel,
        // it gives that sample of what run gives.
        std::function<void(RenderParameters<T>* params, StepRange const& range,
                           Image<float>& plane)>
            runChannel;
    };

    // The frame every film look shares: the block copied from the input, a
    // float working image over block and margin worked on by `steps` in their
    // order and blended back at the output intensity, then dust and scratches
    // (when `dust`) and the selection mask on the block.
    void ProcessBlock(bool dust, std::vector<WorkingStep> const& steps);
    // The indexes of the steps that change anything, in their order.
    static std::vector<std::size_t> ActingSteps(std::vector<WorkingStep> const& steps);

    // The look's steps, as ProcessBlock runs them.
    static WorkingStep LayersStep(MultipleLayers const& layers);
    WorkingStep VignetteStep();
    WorkingStep FilmStripStep();
    // With `tone`, the curves and push of that set in place of the render's.
    WorkingStep ToneStep(FilterParameters const* tone = nullptr);
    WorkingStep ColorFilterStep();
    WorkingStep BlurAndSharpenStep();
    static WorkingStep ClampStep();
    WorkingStep ResizeStep();
    WorkingStep GrainStep();

    // The picture-layer lists the setup stage filled for this block, in the
    // render's context.
    SharedParameters<T> const& Layers() const;
    // The pixel layout of the working image: the tile's.
    PixelOrganization WorkingLayout() const;
};

extern template class ColorFilmMainRenderStageTask<unsigned char>;
extern template class ColorFilmMainRenderStageTask<unsigned short>;
extern template class ColorFilmMainRenderStageTask<float>;
