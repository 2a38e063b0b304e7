#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "framework/RenderContext.h"
#include "framework/RenderParameters.h"
#include "imaging/IntRect.h"

class Filter;
template <class T>
class RenderStage;

// An ordered list of stages that render each block of an image. Owned by its
// filter, one per pixel depth, and never copied. It keeps nothing of a
// render: what a render prepares lives in the render's context.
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
    // The blocks rendered one after another, in the vector's order, for the
    // render the record describes (made before its blocks: its block count
    // is not known yet).
    virtual std::vector<IntRect> DivideIntoBlocks(IntRect const& area,
                                                  RenderRecord<T> const&) const {
        return area.DivideIntoBlocks(1000);
    }
    // The least a block of the render takes beyond what the process holds,
    // as the block's refusal would tell it, counted from the block's record
    // and the bounds of its images alone (`params.input` and `params.output`
    // may hold no pixels), before any is read: none where the pipeline does
    // not count it.
    virtual std::optional<std::size_t> LeastBlockBytes(RenderParameters<T> const&) const {
        return std::nullopt;
    }
    // The state a new render's context starts with. `earlier`, when not null,
    // is that of an earlier render through this pipeline, whose prepared
    // parts (pictures already read) may be kept.
    virtual std::unique_ptr<RenderContext::State> NewState(
        RenderContext::State const* /*earlier*/) const {
        return nullptr;
    }

    // A new render's state, from the last one kept: the pictures earlier
    // renders read are not read again.
    std::shared_ptr<RenderContext::State> StateForNewRender() const {
        std::shared_ptr<RenderContext::State const> earlier;
        {
            std::lock_guard lock(keptMutex);
            earlier = kept;
        }
        return NewState(earlier.get());
    }
    // Keeps the state of a render that has ended, which nothing writes any
    // more, for the next render to start from; a pipeline that keeps
    // nothing of a render says so.
    virtual void KeepState(std::shared_ptr<RenderContext::State const> state) {
        std::lock_guard lock(keptMutex);
        kept = std::move(state);
    }

private:
    mutable std::mutex keptMutex;
    std::shared_ptr<RenderContext::State const> kept;
};
