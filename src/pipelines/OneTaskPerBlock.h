#pragma once

#include <memory>
#include <vector>

#include "framework/RenderParameters.h"
#include "framework/RenderStageTask.h"

// The task of a film main stage: one Task over the whole of the block's
// output image that runs its steps on the render's threads (without an
// output image, a tile-less task). Steps that read neighbours then work once
// per block, not once per square with a margin around each.
template <class T, class Stage, class Task>
std::vector<std::shared_ptr<RenderStageTask<T>>> OneTaskPerBlock(RenderParameters<T>* parameters,
                                                                 Stage* stage) {
    auto task = std::make_shared<Task>(stage, parameters);
    if (parameters->output && !parameters->output->Bounds().IsEmpty()) {
        task->tileImage =
            std::make_shared<Image<T>>(*parameters->output, parameters->output->Bounds());
    }
    return {task};
}
