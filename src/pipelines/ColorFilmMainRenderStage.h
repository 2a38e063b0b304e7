#pragma once

#include <memory>
#include <vector>

#include "framework/RenderStage.h"

// The main stage of the Color Film pipeline: asks for every source pixel its
// effects reach around a block and renders the block as one task that
// spreads its steps over the threads.
template <class T>
class ColorFilmMainRenderStage : public RenderStage<T> {
public:
    using RenderStage<T>::RenderStage;

    std::vector<std::shared_ptr<RenderStageTask<T>>> DivideIntoTasks(
        int threads, RenderParameters<T>* parameters) override;
    void InputAreaDesired(IntRect const& outputRect, IntRect const& selection,
                          RenderParameters<T> const* parameters, Vector2<int>& sourceSize,
                          IntRect& inputRect) override;
    // Its task writes every pixel of the block, starting from the source.
    typename RenderStage<T>::Writes OutputWrites() const override {
        return RenderStage<T>::Writes::kEveryPixel;
    }
    // Without a blur and a resize every step works pixel by pixel.
    bool ReadsOnlyWhereItWrites(RenderParameters<T> const* parameters) const override;

    // The source the block's steps may read, not clipped: outputRect and,
    // when the look resizes, the source of its resize, each grown by what the
    // effects reach.
    static IntRect InputArea(IntRect const& outputRect, RenderParameters<T> const& parameters);
};

extern template class ColorFilmMainRenderStage<unsigned char>;
extern template class ColorFilmMainRenderStage<unsigned short>;
extern template class ColorFilmMainRenderStage<float>;
