#pragma once

#include <memory>
#include <vector>

#include "framework/RenderStage.h"
#include "pipelines/FilmLookState.h"
#include "pipelines/FilmMainRenderStageTask.h"

// The main stage of every film pipeline (Color Film, Velmo, Black and
// White): asks for the source pixels its render's look reads around a
// block, and renders the block as one task that spreads the look's steps
// over the render's threads. What differs between the films is their looks.
template <class T>
class FilmMainRenderStage : public RenderStage<T> {
public:
    using RenderStage<T>::RenderStage;

    // One task over the whole of the block's output image, whatever the
    // threads: it spreads its steps over the record's, so steps that read
    // neighbours work once per block, not once per square with a margin
    // around each. Without an output image, a tile-less task.
    std::vector<std::shared_ptr<RenderStageTask<T>>> DivideIntoTasks(
        int, RenderParameters<T>* parameters) override {
        auto task = std::make_shared<FilmMainRenderStageTask<T>>(this, parameters);
        if (parameters->output && !parameters->output->Bounds().IsEmpty()) {
            task->tileImage =
                std::make_shared<Image<T>>(*parameters->output, parameters->output->Bounds());
        }
        return {task};
    }
    // What the look's working image for the block covers, not clipped.
    void InputAreaDesired(IntRect const& outputRect, IntRect const&,
                          RenderParameters<T> const* parameters, Vector2<int>&,
                          IntRect& inputRect) override {
        inputRect = LookOf(*parameters).Reads(outputRect);
    }
    // Its task writes every pixel of the block, starting from the source.
    typename RenderStage<T>::Writes OutputWrites() const override {
        return RenderStage<T>::Writes::kEveryPixel;
    }
    // Where no step of the look reads neighbours, every step works pixel by
    // pixel.
    bool ReadsOnlyWhereItWrites(RenderRecord<T> const* record) const override {
        return !LookOf(*record).ReadsNeighbours();
    }
};
