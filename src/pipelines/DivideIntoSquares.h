#pragma once

#include <memory>
#include <vector>

#include "framework/RenderParameters.h"
#include "framework/RenderStageTask.h"

// The tasks of a film main stage: one Task per near-square piece of the
// block's output image (n pieces, some possibly empty and then without a
// tile), or a single tile-less task when there is no output image.
template <class T, class Stage, class Task>
std::vector<std::shared_ptr<RenderStageTask<T>>> DivideIntoSquares(int n,
                                                                   RenderParameters<T>* parameters,
                                                                   Stage* stage) {
    if (!parameters->output) return {std::make_shared<Task>(stage, parameters)};
    return MakeTileTasks<Task>(stage, n, parameters);
}
