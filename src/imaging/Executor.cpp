#include "imaging/Executor.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPromise>
#include <QRunnable>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include "imaging/CpuFeatures.h"
#include "imaging/HostMemory.h"
#include "imaging/budget/ThreadMemory.h"

namespace Executor {

namespace {

// The pool tasks that have begun and not ended. Where a pool cannot start a
// thread (the address space or the threads a process may have are used up),
// Qt keeps the task it was for, which never runs, and counts it as running
// for ever: a wait for the pool would never end. So the program waits for
// the tasks that run, which it counts itself, and once it closes a task that
// begins later runs no job.
class Tasks {
public:
    // False once the program closes: the task runs nothing then.
    bool Begin() {
        std::lock_guard const held(lock);
        if (closing) return false;
        ++running;
        return true;
    }
    void End() {
        std::lock_guard const held(lock);
        if (--running == 0) ended.notify_all();
    }
    void Close() {
        std::unique_lock held(lock);
        closing = true;
        ended.wait(held, [this] { return running == 0; });
    }

private:
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
    bool closing = false;
};

// The pool of jobs and the threads of jobs aside, which only wait, so that
// there is no count to keep to: every one starts at once. Jobs nobody waits
// for (the full check of a picture whose window has gone) end before the
// program's objects go, as the application object goes, as those of Qt's
// global pool do. The pools are never destroyed: a pool's destructor waits
// for the task of a thread it could not start.
struct Pools {
    Pools() {
        aside.setMaxThreadCount(std::numeric_limits<int>::max());
        qAddPostRoutine([] { ThePools().tasks.Close(); });
    }
    static Pools& ThePools() {
        static Pools* const pools = new Pools;
        return *pools;
    }

    QThreadPool jobs;
    QThreadPool aside;
    Tasks tasks;
    // The tasks running on the pool of jobs.
    std::atomic<int> jobTasks{0};
    // The tasks waiting in the pool of jobs' queue for a thread, not begun
    // yet: a bound's idle threads give theirs back to them.
    std::atomic<int> queued{0};
};

// A task for the pool of jobs, counted among those that wait for a thread
// from its handing over (HandToPool) until it begins.
class PoolTask : public QRunnable {
public:
    // Whether the pool took the task (then its own): given a thread at once,
    // or, but where `idleOnly`, queued for one that runs already, counted
    // as waiting. A task Qt gives a thread it then cannot start never runs,
    // and was never counted: counted, it would have every bound's idle
    // threads leave for it at once, for good.
    static bool HandToPool(std::unique_ptr<PoolTask> task, bool idleOnly) {
        QThreadPool& pool = Pools::ThePools().jobs;
        if (pool.tryStart(task.get())) {
            task.release();
            return true;
        }
        if (idleOnly) return false;
        // The pool had no thread free: it starts none for the task (but
        // where its size grows meanwhile), and the first thread to end its
        // task takes it.
        task->queued.store(true, std::memory_order_release);
        Pools::ThePools().queued.fetch_add(1, std::memory_order_relaxed);
        pool.start(task.release());
        return true;
    }

protected:
    // First thing on the pool's thread.
    void Began() {
        if (queued.load(std::memory_order_acquire))
            Pools::ThePools().queued.fetch_sub(1, std::memory_order_relaxed);
    }

private:
    // Set before the task goes to the pool, and read on the pool's thread,
    // whose start the pool synchronises out of the thread checker's sight.
    std::atomic<bool> queued{false};
};

}  // namespace

QThreadPool& Pool() {
    return Pools::ThePools().jobs;
}

int TasksWaitingForAPoolThread() {
    return Pools::ThePools().queued.load(std::memory_order_relaxed);
}

void FoldMostSevere(ZkResult& folded, ZkResult const& result) {
    switch (result) {
        case kZkOutOfMemory:
        case kZkFailed:
        case kZkAborted:
            folded = MostSevere(folded, result);
            break;
        default:
            break;
    }
}

namespace {

// The bound the work on this thread is held to, none outside one.
thread_local std::shared_ptr<ThreadsAtMost::Crew> crewHere;

// Holds the work on this thread to a bound while it lives.
class CrewHere {
public:
    explicit CrewHere(std::shared_ptr<ThreadsAtMost::Crew> crew)
        : outer(std::exchange(crewHere, std::move(crew))) {}
    ~CrewHere() { crewHere = std::move(outer); }
    CrewHere(CrewHere const&) = delete;
    CrewHere& operator=(CrewHere const&) = delete;

private:
    std::shared_ptr<ThreadsAtMost::Crew> outer;
};

}  // namespace

class RunState {
public:
    RunState(std::size_t count, IndexedJob job, Plan const& plan)
        : job(std::move(job)),
          buffers(host_buffers_here()),
          crew(crewHere),
          fold(plan.fold),
          handOverLock(plan.handOverLock),
          unwaited(plan.unwaited),
          count(count),
          unfinished(count) {
        if (count == 0) {
            this->job = nullptr;
            finished = true;
        }
    }

    // Runs one unclaimed job; false when none is left.
    bool RunNext() {
        std::size_t index;
        {
            std::unique_lock lock(mutex);
            if (next >= count) return false;
            index = next++;
            if (canceled || (promise && promise->isCanceled())) {
                JobEnded(lock);
                return true;
            }
        }
        ZkResult result = kZkSuccess;
        std::exception_ptr thrown;
        // A job runs on whatever thread takes it, in whatever vector state
        // that thread was left; its maths library calls pay for a used upper
        // half (ClearUpperVectorHalves).
        ClearUpperVectorHalves();
        try {
            // The job's buffers are its starter's: a render's, which keeps
            // them for its next blocks whatever thread frees them.
            HostBuffersHere const owned(buffers);
            // The runs the job starts are held to its starter's bound.
            CrewHere const bound(crew);
            result = job(index);
        } catch (...) {
            thrown = std::current_exception();
        }
        std::unique_lock lock(mutex);
        if (thrown) {
            // The first goes to whoever waits, and no other thread holds it
            // then: its count lives where race detectors do not see it.
            if (!failure) failure = std::move(thrown);
            canceled = true;
            // Whoever reads the run's result rather than waiting on it still
            // learns that it failed.
            fold(folded, kZkFailed);
        } else {
            fold(folded, result);
        }
        JobEnded(lock);
        return true;
    }

    void Cancel() {
        std::lock_guard lock(mutex);
        canceled = true;
    }

    // Whether a job is left to claim.
    bool Unclaimed() {
        std::lock_guard lock(mutex);
        return next < count;
    }

    // Whether its starter waits for it (Plan::unwaited).
    bool Unwaited() const { return unwaited; }

    // Its jobs are left to whoever waits with Wait: no thread was started
    // for it, nor will one of its bound's take it.
    void LeftToItsWaiter() { leftToItsWaiter.store(true, std::memory_order_relaxed); }
    // Refuses a wait that works on no job, where no other thread would.
    void WaitsWithoutWorking() {
        if (leftToItsWaiter.load(std::memory_order_relaxed) && Unclaimed()) {
            throw std::logic_error(
                "A run no thread was started for is waited for with Wait, which runs its jobs, "
                "or started unwaited (Executor::Plan::unwaited): no other thread would run it.");
        }
    }

    void HelperBegan() { helpersBegun.fetch_add(1, std::memory_order_relaxed); }
    bool AnyHelperBegan() const { return helpersBegun.load(std::memory_order_relaxed) > 0; }

    bool Finished() {
        std::lock_guard lock(mutex);
        return finished;
    }

    bool WaitFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex);
        return ended.wait_for(lock, timeout, [this] { return finished; });
    }

    void Wait() {
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return finished; });
    }

    // Once finished: the fold, or the first exception a job threw, handed
    // over to the caller (a later call answers the fold).
    ZkResult Outcome() {
        std::lock_guard lock(mutex);
        if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
        return folded;
    }

    ZkResult Result() {
        std::lock_guard lock(mutex);
        return folded;
    }

    QFuture<ZkResult> Future() {
        std::lock_guard lock(mutex);
        if (!promise) {
            promise.emplace();
            promise->start();
            if (finished) {
                QFuture<ZkResult> ended = promise->future();
                Publish();
                return ended;
            }
        }
        return promise->future();
    }

private:
    // Under the lock, as a claimed job ends (or is skipped).
    void JobEnded(std::unique_lock<std::mutex>& lock) {
        if (--unfinished != 0) return;
        // What the jobs captured goes before anyone sees the run finished,
        // but outside the lock: letting go of it may run any code.
        IndexedJob done = std::exchange(job, nullptr);
        lock.unlock();
        done = nullptr;
        std::unique_lock<std::mutex> handOver;
        if (handOverLock) handOver = std::unique_lock(*handOverLock);
        lock.lock();
        finished = true;
        if (promise) Publish();
        ended.notify_all();
    }

    // Once finished. The promise goes here, not with the run on whichever
    // thread lets go of it last, since its result store goes with the last
    // holder of the future.
    void Publish() {
        promise->addResult(folded);
        promise->finish();
        promise.reset();
    }

    IndexedJob job;
    HostBuffers const buffers;
    std::shared_ptr<ThreadsAtMost::Crew> const crew;
    Fold const fold;
    std::mutex* const handOverLock;
    bool const unwaited;
    std::size_t const count;
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t next = 0;
    std::size_t unfinished;
    bool canceled = false;
    bool finished = false;
    ZkResult folded = kZkSuccess;
    std::exception_ptr failure;
    // Made when someone asks for the future.
    std::optional<QPromise<ZkResult>> promise;
    std::atomic<int> helpersBegun{0};
    std::atomic<bool> leftToItsWaiter{false};
};

namespace {

// The pool's threads from their first task to their end.
std::atomic<int> poolThreads{0};

struct PoolThreadCount {
    PoolThreadCount() { poolThreads.fetch_add(1, std::memory_order_relaxed); }
    ~PoolThreadCount() { poolThreads.fetch_sub(1, std::memory_order_relaxed); }
};

// Counts the pool thread it runs on once, until the thread ends.
void CountPoolThread() {
    thread_local PoolThreadCount const counted;
}

// One pool task of a run: works on whatever jobs are still unclaimed.
class Helper : public PoolTask {
public:
    // onPool: it runs on the pool of jobs, not aside.
    Helper(std::shared_ptr<RunState> owner, bool onPool) : keep(std::move(owner)), onPool(onPool) {
        // Publishes the prepared run to the pool thread that picks this up,
        // whatever the pool synchronises internally.
        published.store(keep.get(), std::memory_order_release);
    }

    void run() override {
        // First: what the constructor wrote is seen from here on.
        RunState* const state = published.load(std::memory_order_acquire);
        Began();
        Pools& pools = Pools::ThePools();
        if (!pools.tasks.Begin()) return;
        state->HelperBegan();
        if (onPool) {
            CountPoolThread();
            pools.jobTasks.fetch_add(1, std::memory_order_relaxed);
        }
        while (state->RunNext()) {
        }
        if (onPool) pools.jobTasks.fetch_sub(1, std::memory_order_relaxed);
        pools.tasks.End();
    }

private:
    std::shared_ptr<RunState> keep;
    bool const onPool;
    std::atomic<RunState*> published{nullptr};
};

}  // namespace

// The pool's threads a bound has started: each serves its runs, the newest
// first (a nested run is what an older one's job waits for), and waits idle
// for the next while the bound lives, so that the pool never sees it go
// between two steps.
class ThreadsAtMost::Crew : public std::enable_shared_from_this<Crew> {
public:
    // How often an idle thread looks whether other work waits for the pool.
    static constexpr std::chrono::milliseconds kIdleLooksAround{10};

    explicit Crew(int threads) : helpersAtMost(std::max(0, threads - 1)) {}

    // Hands the run to the bound's idle threads, and starts as many more as
    // it wants beyond them (`wanted` at most), as far as the bound has
    // threads left: at once only where idleOnly. Answers the threads it
    // woke or started.
    std::size_t Offer(std::shared_ptr<RunState> const& run, std::size_t wanted, bool idleOnly);
    // A started thread's work: serves the runs until the bound goes.
    void Serve();
    // A started thread that leaves without serving (the program closes).
    void Left() {
        std::lock_guard const held(lock);
        --helpers;
        changed.notify_all();
    }
    // Whether a thread of the bound will take a run offered to it that its
    // starter does not wait for: one started, or to start, and the bound not
    // gone. Where none will, the starter's thread is the bound's only one.
    bool Serves() {
        std::lock_guard const held(lock);
        return !closing && helpers > 0;
    }
    // Once its runs have ended: the threads leave, and those that serve are
    // waited for. The jobs of runs nobody waits for that no thread took (its
    // threads yet to begin as it goes) run here.
    void Close() {
        std::vector<std::shared_ptr<RunState>> left;
        {
            std::unique_lock held(lock);
            closing = true;
            changed.notify_all();
            changed.wait(held, [this] { return serving == 0; });
            // The runs hold the bound: what is left of them goes with it.
            left.swap(open);
        }
        for (std::shared_ptr<RunState> const& run : left) {
            while (run->Unwaited() && run->RunNext()) {
            }
        }
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    int const helpersAtMost;
    // Started and not left; of them, those that began and those idle.
    int helpers = 0;
    int serving = 0;
    int idle = 0;
    std::vector<std::shared_ptr<RunState>> open;
    bool closing = false;
};

namespace {

// A pool task of a bound: serves it on one of the pool's threads.
class CrewHelper : public PoolTask {
public:
    // Publishes the crew, once kept, to the pool thread that picks this up:
    // the task is deleted there too, its reference with it.
    explicit CrewHelper(std::shared_ptr<ThreadsAtMost::Crew> crew) : keep(std::move(crew)) {
        published.store(keep.get(), std::memory_order_release);
    }

    void run() override {
        ThreadsAtMost::Crew* const crew = published.load(std::memory_order_acquire);
        Began();
        Pools& pools = Pools::ThePools();
        if (!pools.tasks.Begin()) {
            crew->Left();
            return;
        }
        CountPoolThread();
        pools.jobTasks.fetch_add(1, std::memory_order_relaxed);
        crew->Serve();
        pools.jobTasks.fetch_sub(1, std::memory_order_relaxed);
        pools.tasks.End();
    }

private:
    std::shared_ptr<ThreadsAtMost::Crew> keep;
    std::atomic<ThreadsAtMost::Crew*> published{nullptr};
};

}  // namespace

std::size_t ThreadsAtMost::Crew::Offer(std::shared_ptr<RunState> const& run, std::size_t wanted,
                                       bool idleOnly) {
    int more = 0;
    std::size_t woken = 0;
    {
        std::lock_guard const held(lock);
        // A job that outlives its bound runs what it starts itself.
        if (closing) return 0;
        open.push_back(run);
        woken = std::min(wanted, static_cast<std::size_t>(idle));
        if (woken > 0) changed.notify_all();
        more = static_cast<int>(
            std::min(wanted - woken, static_cast<std::size_t>(helpersAtMost - helpers)));
        helpers += more;
    }
    if (more == 0) return woken;
    ShareArenasWhereNoneFits(more);
    int started = 0;
    try {
        for (; started < more; ++started) {
            if (!PoolTask::HandToPool(std::make_unique<CrewHelper>(shared_from_this()), idleOnly))
                break;
        }
    } catch (...) {
        std::lock_guard const held(lock);
        helpers -= more - started;
        throw;
    }
    std::lock_guard const held(lock);
    helpers -= more - started;
    return woken + static_cast<std::size_t>(started);
}

void ThreadsAtMost::Crew::Serve() {
    std::unique_lock held(lock);
    ++serving;
    for (;;) {
        std::shared_ptr<RunState> run;
        while (!open.empty() && !run) {
            if (open.back()->Unclaimed()) {
                run = open.back();
            } else {
                open.pop_back();
            }
        }
        if (run) {
            held.unlock();
            while (run->RunNext()) {
            }
            run = nullptr;
            held.lock();
            continue;
        }
        // Idle, the thread goes back to the pool where other work waits for
        // one (a preview beside a save): the bound starts another as it
        // wants one again, as far as the pool has one then.
        if (closing || Pools::ThePools().queued.load(std::memory_order_relaxed) > 0) break;
        ++idle;
        changed.wait_for(held, kIdleLooksAround);
        --idle;
    }
    --serving;
    --helpers;
    changed.notify_all();
}

ThreadsAtMost::ThreadsAtMost(int threads)
    : crew(std::make_shared<Crew>(threads)), outer(std::exchange(crewHere, crew)) {}

ThreadsAtMost::~ThreadsAtMost() {
    crewHere = std::move(outer);
    crew->Close();
}

int PoolThreadsRunning() {
    return poolThreads.load(std::memory_order_relaxed);
}

namespace {

struct Launched {
    std::shared_ptr<RunState> state;
    std::size_t helpers = 0;  // pool tasks started
};

// A run whose launch throws is cancelled and waited out before the throw goes
// on: its jobs may use what the caller is about to unwind.
void AbandonLaunch(RunState& run) {
    run.Cancel();
    while (run.RunNext()) {
    }
    run.Wait();
}

Launched Launch(std::size_t count, IndexedJob job, Plan const& plan) {
    Launched launched{std::make_shared<RunState>(count, std::move(job), plan)};
    QThreadPool& pool = Pool();
    std::size_t helpers = plan.helpers < 0 ? count : static_cast<std::size_t>(plan.helpers);
    // The waiting thread works too: with its helpers it takes no more threads
    // than the pool has.
    if (plan.idleHelpersOnly) {
        helpers =
            std::min(helpers, static_cast<std::size_t>(std::max(0, pool.maxThreadCount() - 1)));
    }
    helpers = std::min(helpers, count);
    // Held to a bound, the run goes to the bound's threads alone. One its
    // starter does not wait for runs on the starter's thread at once where
    // the bound has no other (a bound of one thread, or one gone): else
    // nobody would ever run it, and another thread would break the bound.
    if (crewHere) {
        try {
            if (helpers > 0)
                launched.helpers = crewHere->Offer(launched.state, helpers, plan.idleHelpersOnly);
            if (helpers == 0 || !crewHere->Serves()) {
                if (!plan.unwaited) launched.state->LeftToItsWaiter();
                while (plan.unwaited && launched.state->RunNext()) {
                }
            }
        } catch (...) {
            AbandonLaunch(*launched.state);
            throw;
        }
        return launched;
    }
    // A thread the pool starts now takes an arena of the allocator's.
    if (helpers > 0) ShareArenasWhereNoneFits(pool.maxThreadCount() - PoolThreadsRunning());
    try {
        for (std::size_t i = 0; i < helpers; ++i) {
            // Nobody works a run nobody waits on but its helpers: one the
            // pool may start a thread for, where none can start, would be
            // dropped with it.
            if (plan.unwaited &&
                PoolThreadsRunning() + static_cast<int>(i) < pool.maxThreadCount() &&
                !AThreadStarts()) {
                break;
            }
            if (!PoolTask::HandToPool(std::make_unique<Helper>(launched.state, true),
                                      plan.idleHelpersOnly)) {
                break;
            }
            ++launched.helpers;
        }
        if (plan.unwaited && helpers > 0 && launched.helpers == 0) throw std::bad_alloc();
        if (launched.helpers == 0) launched.state->LeftToItsWaiter();
    } catch (...) {
        AbandonLaunch(*launched.state);
        throw;
    }
    return launched;
}

}  // namespace

void Handle::Cancel() {
    state->Cancel();
}

bool Handle::Finished() const {
    return state->Finished();
}

ZkResult Handle::Wait() {
    while (state->RunNext()) {
    }
    state->Wait();
    return state->Outcome();
}

bool Handle::WaitFor(std::chrono::milliseconds timeout) const {
    state->WaitsWithoutWorking();
    return state->WaitFor(timeout);
}

ZkResult Handle::Result() const {
    return state->Result();
}

QFuture<ZkResult> Handle::Future() const {
    state->WaitsWithoutWorking();
    return state->Future();
}

void Handle::WhenFinished(QObject* context, std::function<void()> ended) const {
    state->WaitsWithoutWorking();
    auto* const watcher = new QFutureWatcher<ZkResult>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, state = state, ended = std::move(ended)] {
                         // The future's own locks are not seen by race
                         // detectors; the run's are.
                         state->Wait();
                         watcher->deleteLater();
                         ended();
                     });
    watcher->setFuture(state->Future());
}

Handle Start(std::size_t count, IndexedJob job, Plan const& plan) {
    return Handle(Launch(count, std::move(job), plan).state);
}

Handle Start(std::vector<Job> jobs, Plan const& plan) {
    std::size_t const count = jobs.size();
    return Start(
        count, [jobs = std::move(jobs)](std::size_t index) { return jobs[index](); }, plan);
}

Handle StartAside(Job job) {
    auto state = std::make_shared<RunState>(
        1, [job = std::move(job)](std::size_t) { return job(); }, Plan{});
    ShareArenasWhereNoneFits(1);
    // The job runs on the thread started for it alone.
    if (!AThreadStarts()) throw std::bad_alloc();
    Pools::ThePools().aside.start(new Helper(state, false));
    return Handle(std::move(state));
}

ZkResult Run(std::size_t count, IndexedJob job, Plan const& plan) {
    return Start(count, std::move(job), plan).Wait();
}

ZkResult RunWaiting(std::vector<Job> jobs, Plan const& plan, std::chrono::milliseconds pause,
                    std::function<void()> const& pass) {
    std::size_t const count = jobs.size();
    Launched const launched = Launch(
        count, [jobs = std::move(jobs)](std::size_t index) { return jobs[index](); }, plan);
    RunState& state = *launched.state;
    // With no pool task to take them, the jobs are this thread's. So they
    // are where none of the run's tasks has begun long after their start
    // while no task holds the pool: the pool could start no thread for them.
    constexpr std::chrono::seconds kNoThreadAfter{2};
    auto const started = std::chrono::steady_clock::now();
    bool works = launched.helpers == 0;
    for (bool done = state.WaitFor(std::chrono::milliseconds(0)); !done;) {
        try {
            pass();
        } catch (...) {
            while (state.RunNext()) {
            }
            state.Wait();
            throw;
        }
        if (works) {
            state.RunNext();
            done = state.Finished();
            continue;
        }
        done = state.WaitFor(pause);
        works = !done && !state.AnyHelperBegan() &&
                Pools::ThePools().jobTasks.load(std::memory_order_relaxed) == 0 &&
                std::chrono::steady_clock::now() - started >= kNoThreadAfter;
    }
    state.Wait();
    return state.Outcome();
}

}  // namespace Executor
