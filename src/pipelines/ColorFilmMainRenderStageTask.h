#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "framework/RenderStageTask.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"
#include "pipelines/FilmLook.h"

// Renders one block for the Color Film look: a float working image over the
// block plus the stage's margin runs the look's operations in their order,
// and is blended into the block at the output intensity. Operations that
// change nothing with the render's parameters are left out. Operations that
// work pixel by pixel run together, one pass on bands of rows in parallel
// for each run of them; those that read neighbours run once over the whole
// working image, parallel inside. When each of those works within each
// channel apart, the working image is held one channel at a time, the
// operations before it worked out again for each channel on a few rows at a
// time; when every operation after them works within each channel too, each
// channel is blended into the block as it is finished. Without any of those,
// the block's rows are worked a few at a time in float copies, and a look
// that changes nothing at all is the block's copy. The operations are made
// once per render, by the first stage or task that asks.
template <class T>
class ColorFilmMainRenderStageTask : public TileRenderStageTask<T> {
public:
    using TileRenderStageTask<T>::TileRenderStageTask;

    void Process() override;

    // The threads the task's steps may use.
    int threads = 1;
    // The most a block's working images may take before it is worked in
    // parts; 0: kWorkingBytesPerLayerPixel per pixel of the layer, and never
    // fewer than kWorkingBytesAtLeast.
    std::size_t workingBytesAtMost = 0;

protected:
    // The progress range of one span within the task's own progress.
    using StepRange = std::function<ProgressRange(ProgressSpan const&)>;

    // The frame every film look shares: the block copied from the input, a
    // float working image over block and margin worked on by the look's
    // steps in their order and blended back at the output intensity, then
    // dust and scratches (when the look has them) and the selection mask on
    // the block.
    // A block whose working images would take too much memory is worked in
    // parts, one after the other.
    void ProcessBlock(FilmLook<T> const& look);
    // The bytes of working images a part may take unless told otherwise:
    // this many per pixel of the layer, and never fewer than the floor, so
    // that small photos are not cut. With an 8-bit photo, its result and the
    // threads' own buffers, a render then stays within 16 bytes a pixel.
    static constexpr double kWorkingBytesPerLayerPixel = 7.5;
    static constexpr std::size_t kWorkingBytesAtLeast = std::size_t{128} << 20;
    // Parts are not cut below this side.
    static constexpr int kPartSideAtLeast = 128;
    // How a block is worked: in these parts, and whether a run of steps with
    // the resize or a clamp among its blurs is worked a channel at a time
    // (blurs alone are wherever they can be).
    struct BlockPlan {
        std::vector<IntRect> parts;
        bool channelsToSaveMemory = false;
        // A step that acts reads neighbours.
        bool readsNeighbours = false;
        // The steps from the first that reads neighbours to the last are
        // worked one channel at a time: blurs alone wherever they can, and
        // with the resize or a clamp among them to save memory.
        bool byChannel = false;
        // Held a channel at a time, and every step after the last that reads
        // neighbours works within each channel too: each channel is finished
        // and blended into the block in turn, and no image of every channel
        // of the block is held.
        bool finishedByChannel = false;
    };
    static BlockPlan PlanBlock(RenderParameters<T> const& params, FilmLook<T> const& look,
                               IntRect const& block, std::size_t most);
    // The working image's area for the pixels of `block`.
    static IntRect WorkingArea(RenderParameters<T> const& params, FilmLook<T> const& look,
                               IntRect const& block);
    // Where each span of the task's progress lies for one part of its block.
    using ShareBounds = std::function<std::pair<double, double>(ProgressSpan const&)>;
    // ProcessBlock's work on one part, `tile` its pixels.
    void ProcessPart(FilmLook<T> const& look, RenderParameters<T> const& params,
                     ShareBounds const& bounds, ProgressUpdateSink* sink, Image<T>& tile,
                     BlockPlan const& plan);
    // The indexes of the steps that change anything in working images of
    // this layout, in their order.
    static std::vector<std::size_t> ActingSteps(FilmLook<T> const& look,
                                                PixelOrganization const& layout);
};

extern template class ColorFilmMainRenderStageTask<unsigned char>;
extern template class ColorFilmMainRenderStageTask<unsigned short>;
extern template class ColorFilmMainRenderStageTask<float>;
