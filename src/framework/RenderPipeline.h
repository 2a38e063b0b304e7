#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "framework/RenderParameters.h"
#include "imaging/IntRect.h"

class Filter;
template <class T>
class RenderStage;

// An ordered list of stages that render each block of an image. Owned by its
// filter, one per pixel depth, and never copied.
template <class T>
class RenderPipeline {
public:
    std::vector<std::shared_ptr<RenderStage<T>>> stages;
    Filter* filter;

    explicit RenderPipeline(Filter* owner) : filter(owner) {}
    RenderPipeline(RenderPipeline const&) = delete;
    RenderPipeline& operator=(RenderPipeline const&) = delete;
    virtual ~RenderPipeline() = default;

    // Called once per block, after FlushPipeline and before the block's stages.
    virtual void SetupPipeline(RenderParameters<T> const*) {}
    virtual void FlushPipeline(bool) {}
    // The blocks rendered one after another, in the vector's order.
    virtual std::vector<IntRect> DivideIntoBlocks(IntRect const& area) const {
        return area.DivideIntoBlocks(1000);
    }

    // A pipeline's setup state serves one render at a time. A render started
    // from an event while another one waits on the same pipeline must be
    // refused, or it would rebuild that state under the running tasks.
    bool TryClaim() { return !claimed.exchange(true, std::memory_order_acquire); }
    void Release() { claimed.store(false, std::memory_order_release); }

private:
    std::atomic<bool> claimed{false};
};
