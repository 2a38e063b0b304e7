#pragma once

#include "framework/RenderContext.h"
#include "framework/RenderParameters.h"
#include "framework/RenderThreads.h"
#include "framework/ZkProcess.h"
#include "imaging/AbortTester.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"

namespace ZkProcess {

// Where a render lies at the resolution it runs at, and the factor that
// takes sizes given at full resolution there.
struct RenderResolution {
    IntRect scaledLayerRect;
    IntRect scaledSelectionRect;
    double downscale = 1.0;
};

// The selection mask at render and at full resolution; null without one.
template <class T>
struct RenderMasks {
    SingleChannelImage<T>* mask = nullptr;
    SingleChannelImage<T>* unscaledMask = nullptr;
};

// The record of a render, the same for all its blockCount blocks: the
// photo's areas, the host's flags, the seed, the parameters, the render mode
// and whether it spreads over every core as configuration says (the final
// render's caller, or a preview tile for its own render), the rest as the
// render runs. The objects behind the references outlive the render's tasks.
template <class T>
RenderRecord<T> RenderRecordOf(ProcessConfiguration const& configuration,
                               RenderResolution const& resolution, RenderMasks<T> const& masks,
                               AbortTester const& abort, RenderContext& context, int blockCount,
                               bool isPreview) {
    ProcessConfiguration const& c = configuration;
    return {.layerRect = c.layerRect,
            .selectionRect = c.selectionRect,
            .documentRect = c.documentRect,
            .scaledLayerRect = resolution.scaledLayerRect,
            .scaledSelectionRect = resolution.scaledSelectionRect,
            .mask = masks.mask,
            .unscaledMask = masks.unscaledMask,
            .parameters = &c.parameters,
            .abortTester = &abort,
            .context = &context,
            .downscale = resolution.downscale,
            .autoSelecting = c.autoSelecting,
            .isPreview = isPreview,
            .renderMode = c.renderMode,
            .seed = c.seed,
            .applyingInNewLayer = c.applyingInNewLayer,
            .blockCount = blockCount,
            .threads = RenderThreads(c.multithreaded)};
}

}  // namespace ZkProcess
