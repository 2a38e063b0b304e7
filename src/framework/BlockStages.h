#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "framework/RenderParameters.h"
#include "framework/RenderStage.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/Vector2.h"
#include "imaging/ZkResult.h"

// The stages of one block, as the stage runner walks them: what each stage
// weighs in the block's progress, which source pixels it asks for, and the
// copy of the source the last stage read, which serves the next one when it
// asks for the same pixels. How the pixels are read is the caller's.
template <class T>
class BlockStages {
public:
    using Stages = std::vector<std::shared_ptr<RenderStage<T>>>;

    // A stage's share of the block's progress, as a slice of 0..1.
    struct Slice {
        double start = 0.0;
        double end = 0.0;
        // Where fraction (0..1) of the stage lies in the block.
        double At(double fraction) const { return start + (end - start) * fraction; }
    };

    // A new block of the render `renderParams` describes, through stages,
    // which the pipeline has set up for it. Asks each stage its weight; the
    // source copy of the last block no longer serves, though its memory may.
    void Begin(Stages const& pipelineStages, RenderParameters<T>* renderParams) {
        stages = pipelineStages;
        params = renderParams;
        holdsSource = false;
        slices.clear();
        double total = 0.0;
        for (auto const& stage : stages) {
            double const weight = stage->StageProgress(params);
            slices.push_back({0.0, weight});
            total += weight;
        }
        double start = 0.0;
        for (Slice& slice : slices) {
            double const weight = slice.end;
            slice.start = start;
            slice.end = total > 0.0 ? start + weight / total : start;
            start = slice.end;
        }
    }

    std::size_t Count() const { return stages.size(); }
    RenderStage<T>& Stage(std::size_t i) const { return *stages[i]; }
    Slice const& Progress(std::size_t i) const { return slices[i]; }

    // The source's size at render resolution: it spans (0, 0) to there.
    Vector2<int> SourceSize() const {
        return {params->scaledLayerRect.Width(), params->scaledLayerRect.Height()};
    }

    // The source pixels stage i asks for to write outputArea, cut to the source.
    IntRect InputArea(std::size_t i, IntRect const& outputArea) const {
        Vector2<int> size = SourceSize();
        IntRect area(0, 0, 0, 0);
        stages[i]->InputAreaDesired(outputArea, params->scaledSelectionRect, params, size, area);
        area.Intersect(IntRect(0, 0, size.x, size.y));
        return area;
    }

    // Makes Input() the source over area. The copy the stages read last
    // serves when it holds exactly those pixels; otherwise read(copy, area)
    // fills copy: a new image, a view of the source, or the old copy's memory
    // read again. Answers what read answers; a copy whose read answered
    // anything but kZkSuccess serves no later stage.
    template <class Read>
    ZkResult ReadInput(IntRect const& area, Read&& read) {
        if (holdsSource && input && input->Bounds() == area) return kZkSuccess;
        holdsSource = false;
        ZkResult const result = std::forward<Read>(read)(input, area);
        holdsSource = result == kZkSuccess && input;
        return result;
    }

    std::shared_ptr<Image<T>> const& Input() const { return input; }
    // Lets go of the copy and its memory.
    void ReleaseInput() {
        input.reset();
        holdsSource = false;
    }

private:
    Stages stages;
    RenderParameters<T>* params = nullptr;
    std::vector<Slice> slices;
    std::shared_ptr<Image<T>> input;
    // input holds the source over its bounds for the current block.
    bool holdsSource = false;
};
