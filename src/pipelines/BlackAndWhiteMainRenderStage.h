#pragma once

#include <memory>
#include <vector>

#include "framework/RenderStage.h"

// The one stage of the Black and White pipeline: asks for the source pixels
// its blurs reach around a block and renders the block as one task that
// spreads its steps over the threads.
template <class T>
class BlackAndWhiteMainRenderStage : public RenderStage<T> {
public:
    using RenderStage<T>::RenderStage;

    std::vector<std::shared_ptr<RenderStageTask<T>>> DivideIntoTasks(
        int threads, RenderParameters<T>* parameters) override;
    // outputRect grown on every side by Margin, not clipped.
    void InputAreaDesired(IntRect const& outputRect, IntRect const& selection,
                          RenderParameters<T> const* parameters, Vector2<int>& sourceSize,
                          IntRect& inputRect) override;
    // Its task writes every pixel of the block, starting from the source.
    typename RenderStage<T>::Writes OutputWrites() const override {
        return RenderStage<T>::Writes::kEveryPixel;
    }
    // Without a blur every step works pixel by pixel.
    bool ReadsOnlyWhereItWrites(RenderParameters<T> const* parameters) const override;

    // How far around a block the look reads: what halation, blur and
    // sharpening reach, as the Color Film margin counts it, plus 2. The same
    // for every block and task of a render.
    static int Margin(RenderParameters<T> const& parameters);
};

extern template class BlackAndWhiteMainRenderStage<unsigned char>;
extern template class BlackAndWhiteMainRenderStage<unsigned short>;
extern template class BlackAndWhiteMainRenderStage<float>;
