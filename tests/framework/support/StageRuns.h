#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "framework/ProcessTask.h"
#include "framework/RenderParameters.h"
#include "framework/RenderPipeline.h"
#include "framework/StageRunner.h"
#include "imaging/Executor.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/ZkResult.h"

namespace framework_test {

// The stages of one block of the render record describes, walked by the
// engine's stage runner outside the engine: each stage's source copied from
// source, its tasks each on a thread of its own, into output. The runner asks
// for the source over (0, 0) to the layer's size at render resolution
// (BlockStages::InputArea), so source must span exactly that; the block may
// lie anywhere, beside the source too. Each stage's tasks are handed to
// `starting`, when there is one, before they run.
template <class T>
ZkResult RunBlockStages(
    StageRunner<T>& runner, RenderPipeline<T>& pipeline, RenderParameters<T>& record,
    Image<T> const& source, IntRect const& block, std::shared_ptr<Image<T>> const& output,
    std::function<void(typename StageRunner<T>::Tasks const&)> const& starting = nullptr) {
    runner.Begin(pipeline, record, block, output);
    Vector2<int> const size = runner.SourceSize();
    EXPECT_EQ(source.Bounds(), IntRect(0, 0, size.x, size.y))
        << "the source must span (0, 0) to the layer's size";
    auto const read = [&source](std::shared_ptr<Image<T>>& copy, IntRect const& area) {
        copy = std::make_shared<Image<T>>(source.organization, area);
        copy->buffer.CopyFrom(area, source.buffer);
        return kZkSuccess;
    };
    auto const run = [&starting](typename StageRunner<T>::Tasks const& tasks) {
        if (starting) starting(tasks);
        std::vector<ZkResult> results(tasks.size(), kZkSuccess);
        std::vector<std::thread> running;
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            running.emplace_back([&, i] { results[i] = ProcessTask<T>()(tasks[i]); });
        }
        for (std::thread& thread : running) thread.join();
        ZkResult folded = kZkSuccess;
        for (ZkResult const result : results) Executor::FoldMostSevere(folded, result);
        return folded;
    };
    return runner.RunToEnd(read, run);
}

}  // namespace framework_test
