#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "framework/RenderStageTask.h"
#include "imaging/Executor.h"
#include "imaging/ZkResult.h"

// One stage of a preview render, run on the executor: its handle's future
// finishes, carrying the fold of its tasks' results, once the last task has
// ended; cancelled, the tasks not yet begun are skipped.
//
// Every task ends, and every stage's future finishes, under one process-wide
// lock that the GUI thread also takes (Synchronize) before it touches what
// tasks wrote or read or the stage's result: the GUI thread learns of a
// finished stage through the future, whose locks live in Qt's libraries,
// where race detectors do not see them.
class PreviewStageRun {
public:
    static Executor::Handle Start(
        std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> const& tasks);

    // After this, everything the tasks of every ended stage did is visible.
    static void Synchronize();

    // The preview tasks given to the pool and not yet ended. A task leaves the
    // count, and lets go of its work, before its stage can finish, so once a
    // stage's future has finished no task of it is held on the pool.
    static int TasksOnThePool();

private:
    class PooledTask;

    static std::mutex& Lock();
    static int tasksOnThePool;  // under Lock()
};
