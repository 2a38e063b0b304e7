#pragma once

#include <cstddef>
#include <memory>

#include "framework/FilterParameters.h"
#include "imaging/AbortTester.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"

class RenderContext;

// What is fixed for a whole render: filled once by whoever starts it (the
// whole-image render, a preview tile) before its first block, and the same
// for every block, stage and task. What is made once per render (a look, an
// effect's sizes) depends on this alone. The objects behind the plain
// pointers outlive every task of the render.
template <class T>
struct RenderRecord {
    // At full resolution.
    IntRect layerRect;
    IntRect selectionRect;
    IntRect documentRect;
    // At render resolution.
    IntRect scaledLayerRect;
    IntRect scaledSelectionRect;
    SingleChannelImage<T>* mask = nullptr;
    SingleChannelImage<T>* unscaledMask = nullptr;
    FilterParameters const* parameters = nullptr;
    AbortTester const* abortTester = nullptr;
    // The render's own shared state; the stages and tasks of its blocks share it.
    RenderContext* context = nullptr;
    // 1 / render scale: sizes given in full-resolution pixels are divided by it.
    double downscale = 1.0;
    bool autoSelecting = false;
    bool isPreview = false;
    int renderMode = 0;
    int seed = 0;
    // The result goes to a new layer: blend at full intensity.
    bool applyingInNewLayer = false;
    int blockCount = 0;
    // The threads the render runs on (RenderThreads): its stages cut their
    // work for them, and a task may spread its steps over them.
    int threads = 1;
};

// Everything a pipeline, its stages and their tasks need to render a block:
// the render's record and what changes from block to block and stage to
// stage. One per render, kept by its caller and reused for every block and
// stage.
template <class T>
struct RenderParameters : RenderRecord<T> {
    // The source pixels the current stage asked for; empty when it asked for none.
    std::shared_ptr<Image<T>> input;
    // The current block's output; tasks write disjoint tiles of it.
    std::shared_ptr<Image<T>> output;
    int blockIndex = 0;
    // The pixels of the render's output yet to be written as the block
    // starts: the block's own and the later blocks'; 0 where the block is
    // the render's last, or its only one.
    std::size_t outputPixelsLeft = 0;
    // The block's output lies over its source, as the stages allowed
    // (RenderStage::ReadsOnlyWhereItWrites): a task whose steps read
    // neighbours would read pixels other blocks have written, and refuses.
    bool outputOverSource = false;
};
