#pragma once

#include <QFuture>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "imaging/ZkResult.h"

class QObject;
class QThreadPool;

// The one place where work goes to other threads. A run hands its jobs out
// one at a time to the pool tasks it starts (and to a thread that waits for
// it), folds their results as they end, in any order, and is finished once
// the last job has ended. Every hand-over goes through the run's own lock,
// which race detectors see (the pool's and the future's live in Qt's
// libraries, where they do not): whoever sees a run finished also sees
// everything its jobs wrote. A run holds its jobs, and whatever they
// capture, until the last job has ended, whoever else lets go of it; they are
// let go before anyone can see the run finished.
//
// No wait starves. Jobs run on a pool of the executor's own, never on Qt's
// global pool, where Qt runs work of its own and waits for it on any thread
// (the painter's smooth scaling, on the window's thread): neither waits for
// threads the other holds. A thread of the pool waits only for jobs it would
// run itself when no other thread takes them, or for jobs already running; a
// job that waits for a whole render runs aside, on a thread of its own beyond
// the pool's count. So one core runs what eight do, only slower.
namespace Executor {

// The pool jobs run on, as many threads as the machine has cores; tests and
// benchmarks may size it.
QThreadPool& Pool();
// The pool tasks handed to the pool while it had no thread free, not begun
// yet: a bound's idle threads go back to the pool for them. A task given a
// thread Qt could not start is none of them.
int TasksWaitingForAPoolThread();
// The pool's threads that have taken a task and not ended since, idle or
// working: each holds its stack, and its allocator arena.
int PoolThreadsRunning();

using Job = std::function<ZkResult()>;
// Job index: 0 .. count - 1.
using IndexedJob = std::function<ZkResult(std::size_t index)>;
using Fold = void (*)(ZkResult& folded, ZkResult const& result);

// Out of memory outweighs failure, which outweighs a cancel, whatever order
// the jobs end in; a code that is none of these leaves the fold as it was.
void FoldMostSevere(ZkResult& folded, ZkResult const& result);

struct Plan {
    // Folds each job's result into the run's, which starts at kZkSuccess.
    Fold fold = FoldMostSevere;
    // Pool tasks started for the run; below 0: one per job.
    int helpers = -1;
    // Only helpers that start at once are used: a busy pool (or a run
    // started from a pool thread) never waits for a free thread, and the
    // waiting thread does the work itself.
    bool idleHelpersOnly = false;
    // Also held while the run finishes and hands its fold to its future,
    // for a thread that learns of the end through the future alone: it
    // takes this lock before it reads the result or what the jobs wrote.
    std::mutex* handOverLock = nullptr;
    // Nobody waits on the run (its caller only asks whether it finished):
    // where no thread could be started for it, the start throws
    // std::bad_alloc rather than leave its jobs to nobody. Held to a bound
    // that has no thread but the starter's (ThreadsAtMost(1)), it runs on
    // the starter's thread before the start returns.
    bool unwaited = false;
};

class RunState;

// The asynchronous front: a run that goes on by itself.
class Handle {
public:
    // Jobs not yet begun are skipped: they end without a result. Running
    // ones finish.
    void Cancel();
    bool Finished() const;
    // Waits until every job has ended, running unclaimed jobs on the calling
    // thread meanwhile (so a wait on a pool thread never needs another one);
    // answers the fold, or rethrows the first exception a job threw (once:
    // a later wait answers the fold, which says the run failed).
    ZkResult Wait();
    // Waits, without working, at most timeout; true once every job has ended.
    // This, Future and WhenFinished throw std::logic_error for a run whose
    // jobs only its waiter would run (no thread started for it: a plan of no
    // helpers or idle ones only, or a bound of one thread) while any is left.
    bool WaitFor(std::chrono::milliseconds timeout) const;
    // The fold of the jobs ended so far.
    ZkResult Result() const;
    // Finishes, carrying the fold, once the last job has ended (for a
    // QFutureWatcher); cancelling it cancels the run. The future's own locks
    // are not seen by race detectors: the handle, or the plan's hand-over
    // lock, is the way to what the jobs wrote.
    QFuture<ZkResult> Future() const;
    // Calls `ended` on the thread of context, from its event loop, once every
    // job has ended, unless context is gone by then; call it on that thread.
    // Everything the jobs wrote is seen there: the run's lock hands it over.
    void WhenFinished(QObject* context, std::function<void()> ended) const;

private:
    friend Handle Start(std::size_t, IndexedJob, Plan const&);
    friend Handle StartAside(Job);
    explicit Handle(std::shared_ptr<RunState> state) : state(std::move(state)) {}

    std::shared_ptr<RunState> state;
};

// Starts job(0) .. job(count - 1). A job that throws ends without a result;
// no further jobs are handed out then.
Handle Start(std::size_t count, IndexedJob job, Plan const& plan = {});
Handle Start(std::vector<Job> jobs, Plan const& plan = {});
// Starts one job that waits for work of the pool (a whole render, whose
// tasks run there) on a thread of its own, never one of the pool's: the work
// it waits for always finds the pool's threads, and a user interface that
// started it goes on meanwhile.
Handle StartAside(Job job);

// While one lives, the runs its thread starts, and every run their jobs start
// in turn (nested steps of a render, on whatever thread), run on at most
// `threads` threads at once: the threads that start and wait for them, and at
// most threads - 1 of the pool's, which it starts as its runs first want them
// and keeps, idle between runs, until it goes. So work held by one has the
// pool start no more than threads - 1 threads for it, however its steps nest
// and however often its threads go idle between them (a pool thread just done
// is not yet idle to the pool, which would start another in its place). An
// idle thread goes back to the pool only where other work waits for one (a
// preview beside a save), which then runs on it. A render holds its work to
// the threads its plan counts with one. Its destructor waits for its threads
// to leave, and runs what is left of the runs nobody waits for; it is for the
// thread that made it, where runs it holds no longer run.
class ThreadsAtMost {
public:
    explicit ThreadsAtMost(int threads);
    ~ThreadsAtMost();
    ThreadsAtMost(ThreadsAtMost const&) = delete;
    ThreadsAtMost& operator=(ThreadsAtMost const&) = delete;

    class Crew;

private:
    std::shared_ptr<Crew> crew;
    std::shared_ptr<Crew> outer;
};

// The synchronous fronts. Run works on the jobs with its helpers and waits
// for them.
ZkResult Run(std::size_t count, IndexedJob job, Plan const& plan = {});
// The calling thread works on no job while a pool task takes them, so that it
// calls pass at once and then after every pause: to keep a user interface
// alive, turn a cancel into an abort the jobs check and report progress.
// Where the plan starts no pool task, it runs the jobs itself, one between
// two passes. Since it waits for pool threads, it is for threads outside the
// pool. If pass throws, the exception leaves once every job has ended: each
// job still runs, so that every one sees the abort the caller has set, as it
// would have anyway.
ZkResult RunWaiting(std::vector<Job> jobs, Plan const& plan, std::chrono::milliseconds pause,
                    std::function<void()> const& pass);

}  // namespace Executor
