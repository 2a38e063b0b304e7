#pragma once

#include "framework/RenderPipeline.h"

// The Black and White render pipeline of one pixel depth, owned by its filter:
// a single main stage that renders each block in parallel. It has
// no picture layers and nothing to set up; each render's context holds its
// look's operations.
template <class T>
class BlackAndWhiteRenderPipeline : public RenderPipeline<T> {
public:
    explicit BlackAndWhiteRenderPipeline(Filter* owner);

    // Blocks of 1500 pixels and up to 2000 more as the user favours speed;
    // one block, which its task cuts by its memory as Color Film's does,
    // where blocks write straight into the result and the look reads too far
    // around them for blocks to pay (FarReadingBlocks).
    std::vector<IntRect> DivideIntoBlocks(IntRect const& area,
                                          RenderRecord<T> const& record) const override;
    // As the block's set-up or its look's driver plans it (LeastBlockBytes).
    std::optional<std::size_t> LeastBlockBytes(RenderParameters<T> const& params) const override;
    // A look not yet made: nothing of an earlier render serves.
    std::unique_ptr<RenderContext::State> NewState(
        RenderContext::State const* earlier) const override;
};

extern template class BlackAndWhiteRenderPipeline<unsigned char>;
extern template class BlackAndWhiteRenderPipeline<unsigned short>;
extern template class BlackAndWhiteRenderPipeline<float>;
