/*
 * Checks a configuration, picks the 8-bit or 16-bit pipeline by the source's sample width and
 * passes both to a LayerRender, which either runs the render or only counts its least memory.
 * Rendering reports trouble as a result code, counting as an empty optional.
 */
#include "framework/ZkProcess.h"

#include <cmath>

#include "framework/Filter.h"
#include "framework/LayerRender.h"
#include "framework/RenderPipeline.h"
#include "imaging/TaskResult.h"

namespace ZkProcess {

namespace {

// Nothing thrown on the calling thread may escape into the caller, which is
// often a Qt slot: exceptions become results as at a task's boundary.
template <class Work>
ZkResult Guarded(Work&& work) noexcept {
    ZkResult result = kZkFailed;
    // What work answers is kept apart from how it ended: its own code, a cancel for instance,
    // counts only when RunAsTask reports success.
    ZkResult const ended = RunAsTask([&] { result = work(); });
    return ended == kZkSuccess ? result : ended;
}

}  // namespace

ZkResult ProcessImage(ProcessConfiguration& configuration) {
    // RenderLayer guards itself too; this outer guard also covers the checks and the fetching of
    // the pipeline.
    return Guarded([&configuration] {
        // The finite test is needed beside the comparison: NaN <= 0.0 is false and infinity is
        // positive, so both would pass it.
        if (!configuration.filter || !std::isfinite(configuration.scale) ||
            configuration.scale <= 0.0 || configuration.CheckBuffers() != kZkSuccess) {
            return kZkFailed;
        }
        switch (configuration.GetBytesPerChannel()) {
            case 1:
                return RenderLayer(configuration, configuration.filter->Get8BitRenderPipeline());
            case 2:
                return RenderLayer(configuration, configuration.filter->Get16BitRenderPipeline());
            default:
                return kZkFailed;
        }
    });
}

namespace {

// Makes the same checks and choice of pipeline as ProcessImage, but never calls Run. An empty
// answer means not counted, which callers must not take for zero bytes.
std::optional<std::size_t> LeastBytes(ProcessConfiguration& configuration, bool asPreview) {
    if (!configuration.filter || !std::isfinite(configuration.scale) ||
        configuration.scale <= 0.0 || configuration.CheckBuffers() != kZkSuccess) {
        return std::nullopt;
    }
    try {
        switch (configuration.GetBytesPerChannel()) {
            case 1:
                return LayerRender<unsigned char>(configuration,
                                                  configuration.filter->Get8BitRenderPipeline())
                    .LeastBytes(asPreview);
            case 2:
                return LayerRender<unsigned short>(configuration,
                                                   configuration.filter->Get16BitRenderPipeline())
                    .LeastBytes(asPreview);
            default:
                return std::nullopt;
        }
    } catch (...) {
        // Uncounted: the render itself tells what stops it.
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::size_t> LeastRenderBytes(ProcessConfiguration& configuration) {
    return LeastBytes(configuration, false);
}

std::optional<std::size_t> LeastPreviewBytes(ProcessConfiguration& configuration) {
    return LeastBytes(configuration, true);
}

template <class T>
ZkResult RenderLayer(ProcessConfiguration& configuration, RenderPipeline<T>& pipeline) {
    return Guarded([&] { return LayerRender<T>(configuration, pipeline).Run(); });
}

// The template's body is in this source file, so other files can link only against the sample
// types instantiated here.
template ZkResult RenderLayer(ProcessConfiguration&, RenderPipeline<unsigned char>&);
template ZkResult RenderLayer(ProcessConfiguration&, RenderPipeline<unsigned short>&);

}  // namespace ZkProcess
