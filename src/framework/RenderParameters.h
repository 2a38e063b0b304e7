#pragma once

#include <memory>

#include "framework/FilterParameters.h"
#include "imaging/AbortTester.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"

class RenderContext;

// Everything a pipeline, its stages and their tasks need to render: one record
// per render, reused for every block and stage. The objects behind the plain
// pointers outlive every task of the render.
template <class T>
struct RenderParameters {
    // At full resolution.
    IntRect layerRect;
    IntRect selectionRect;
    IntRect documentRect;
    // At render resolution.
    IntRect scaledLayerRect;
    IntRect scaledSelectionRect;
    // The source pixels the current stage asked for; empty when it asked for none.
    std::shared_ptr<Image<T>> input;
    // The current block's output; tasks write disjoint tiles of it.
    std::shared_ptr<Image<T>> output;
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
    int blockIndex = 0;
    int blockCount = 0;
    // The threads a task may spread the steps it runs over the whole block on.
    int threads = 1;
    // The block's output lies over its source, as the stages allowed
    // (RenderStage::ReadsOnlyWhereItWrites): a task whose steps read
    // neighbours would read pixels other blocks have written, and refuses.
    bool outputOverSource = false;
};
