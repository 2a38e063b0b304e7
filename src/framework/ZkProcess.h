#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "framework/FilterParameters.h"
#include "imaging/IntRect.h"
#include "imaging/PixelOrganization.h"
#include "imaging/Vector2.h"
#include "imaging/ZkImageBuffer.h"
#include "imaging/ZkResult.h"

class Filter;
class IHostAdapter;
class ProgressAbortDelegate;
template <class T>
class RenderPipeline;

// The whole-image render engine: renders the selected part of a layer through
// a filter's pipeline, block by block, each stage's tasks in parallel on the
// executor's pool, while the calling thread keeps the user interface alive,
// passes on the caller's cancel and reports progress.
namespace ZkProcess {

// What to render, filled by the caller (by field name: callers list the flags
// in different orders) and left unchanged by the engine, but for the output
// of a source handed over. A preview tile describes its own render in one as
// well, for its record (RenderRecordOf).
struct ProcessConfiguration {
    // Pixels come from and go to the host; without one, the buffers below.
    IHostAdapter* host = nullptr;
    // Receives progress and is asked for a cancel; may be null.
    ProgressAbortDelegate* delegate = nullptr;
    std::shared_ptr<Filter> filter{};
    // Render resolution / full resolution, greater than 0.
    double scale = 1.0;
    // The render runs on every core (RenderThreads), else on one thread.
    bool multithreaded = true;
    // The host is this program: the waiting loop runs all events.
    bool standalone = false;
    bool autoSelecting = false;
    bool applyingInNewLayer = false;
    FilterParameters parameters{};
    PixelOrganization organization{};
    IntRect layerRect{};
    IntRect selectionRect{};
    IntRect documentRect{};
    int seed = 0;
    // 0 final and batch renders, 4 thumbnails; 3 and 4 process no events while waiting.
    int renderMode = 0;
    // Without a host: the source (its sample width chooses the pipeline), the
    // result, and the selection mask at render and at full resolution.
    std::shared_ptr<ZkImageBuffer> input{};
    std::shared_ptr<ZkImageBuffer> output{};
    std::shared_ptr<ZkImageBuffer> mask{};
    std::shared_ptr<ZkImageBuffer> unscaledMask{};
    // Without a host: the caller gives the source up to the render and leaves
    // output empty. The engine sets output to where the result is: the source
    // itself, written over, when it is read at its own size, no mask reads it
    // after a block is written and every stage reads only where it writes;
    // else a new buffer over the render's layer.
    bool sourceHandedOver = false;
    // Set by the engine: why a render that failed did, in words its user is
    // told, where a stage or the engine itself gave them; else empty.
    QString failure{};

    void UpdateProgress(double fraction) const;
    bool CheckAbort() const;
    // 0 without a host and without input.
    int GetBytesPerChannel() const;
    bool MaskExists() const;
    ZkResult ReadUnscaledMaskPixels(IntRect const& rect, ZkImageBuffer& buffer) const;
    ZkResult WriteOutputPixels(ZkImageBuffer const& buffer) const;
    // The host's result made before any block (IHostAdapter::MakeOutput);
    // nothing to make without a host.
    ZkResult MakeHostOutput() const;
    // Fills buffer with the source scaled so that all of it spans (0, 0)-size.
    ZkResult ReadInputPixels(ZkImageBuffer& buffer, Vector2<int> const& size) const;
    // Without a host, the source when it spans (0, 0)-size as it is, so that
    // a render can read it in place; else null.
    ZkImageBuffer const* UnscaledInput(Vector2<int> const& size) const;
    // Without a host: kZkFailed when a buffer's layout does not fit the
    // organization, which would make the copies read past its rows.
    ZkResult CheckBuffers() const;
};

// Chooses the 8-bit or 16-bit pipeline by the source's sample width; -1 for
// any other width.
ZkResult ProcessImage(ProcessConfiguration& configuration);

// What the render takes beyond what the process holds at the least, as its
// refusal would tell it, counted from the configuration and the bounds of its
// buffers before any pixel is read (the source may be a view of no pixels):
// its output and the block that takes the most. None where its pipeline does
// not count it, a mask is to be read or the count itself fails.
std::optional<std::size_t> LeastRenderBytes(ProcessConfiguration& configuration);
// The same for a preview's tile of the render, which renders the whole area
// in one block at the configuration's scale.
std::optional<std::size_t> LeastPreviewBytes(ProcessConfiguration& configuration);

// 0 success, 1 cancelled, -1 failed, -108 out of memory, or a host's code.
// The blocks written before a failure or a cancel stay written.
template <class T>
ZkResult RenderLayer(ProcessConfiguration& configuration, RenderPipeline<T>& pipeline);

}  // namespace ZkProcess
