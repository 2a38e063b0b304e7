#pragma once

#include <memory>
#include <vector>

#include "framework/RenderStage.h"
#include "framework/RenderStageTask.h"

// The first stage of the Color Film and Velmo pipelines: once per block, before
// the main stage's parallel tasks start, one task loads the render's three
// picture-layer lists (in its context) from the texts its look took from the
// parameters, their pictures at the size the render draws them. Before it
// decodes any, it measures the block's room once, splits it between the
// pictures and the block's work, or refuses the render at once
// (SettleBlockRoom), and leaves the room for the main stage. The main tasks
// only read the lists. It produces no pixels; its share of the progress is
// what it decodes, and moves row by row as the pictures are decoded.
template <class T>
class SetupRenderStage : public RenderStage<T> {
public:
    using RenderStage<T>::RenderStage;

    std::vector<std::shared_ptr<RenderStageTask<T>>> DivideIntoTasks(
        int threads, RenderParameters<T>* parameters) override;
    // The main stage's input rectangle.
    void InputAreaDesired(IntRect const& outputRect, IntRect const& selection,
                          RenderParameters<T> const* parameters, Vector2<int>& sourceSize,
                          IntRect& inputRect) override;
    // The pixels it decodes against the block's, a decoded pixel weighing
    // kDecodedPixelWeight of a rendered one; 0 when every picture is held.
    // It reads no file: a picture whose header is not known yet weighs the
    // pixels it is drawn over.
    double StageProgress(RenderParameters<T>* parameters) const override;
    static constexpr double kDecodedPixelWeight = 0.1;
    typename RenderStage<T>::Writes OutputWrites() const override {
        return RenderStage<T>::Writes::kNothing;
    }
    // It reads no pixels.
    bool ReadsOnlyWhereItWrites(RenderRecord<T> const*) const override { return true; }
};

template <class T>
class SetupRenderStageTask : public TileRenderStageTask<T> {
public:
    using TileRenderStageTask<T>::TileRenderStageTask;

    // Refills the lists from TFly, MEly and LLly and loads the pictures they
    // name (a picture already loaded under the same name is kept, and a
    // picture named by several layers is read once and shared), its progress
    // moving with every row decoded. Refused for want of memory or of room on
    // the disc, it decodes nothing.
    void Process() override;
};

extern template class SetupRenderStage<unsigned char>;
extern template class SetupRenderStage<unsigned short>;
extern template class SetupRenderStage<float>;
extern template class SetupRenderStageTask<unsigned char>;
extern template class SetupRenderStageTask<unsigned short>;
extern template class SetupRenderStageTask<float>;
