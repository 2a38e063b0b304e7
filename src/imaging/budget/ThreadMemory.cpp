#include "imaging/budget/ThreadMemory.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "imaging/Executor.h"
#include "imaging/budget/MemoryLedger.h"
#include "imaging/budget/ProcessMemory.h"
#include "imaging/budget/ProgramsLedger.h"

namespace {

// glibc's arena: twice the largest threshold for mapping a request of its
// own (4 MiB for every byte of a long).
constexpr std::size_t kArenaBytes = 2 * 4 * 1024 * 1024 * sizeof(long);

// Set once the threads share the arenas there are: a thread started then
// makes none.
std::atomic<bool> shareArenas{false};

// The heap the threads share keeps what they free for reuse within fixed
// bounds: glibc's bounds slide with the blocks freed, and a heap shared by
// eight threads then gave back and faulted in again what they freed, seven
// times the page faults of their own arenas, a fifth more processor time.
constexpr std::size_t kMappedApartFrom = std::size_t{4} << 20;
constexpr std::size_t kKeptFreeAtMost = std::size_t{16} << 20;

// What the shared heap may yet keep free beyond what it keeps now (which is
// mapped already); none where the threads keep arenas of their own.
std::size_t HeapYetToKeepFree() {
    if (!shareArenas.load(std::memory_order_relaxed)) return 0;
    std::size_t const free = mallinfo2().fordblks;
    return free < kKeptFreeAtMost ? kKeptFreeAtMost - free : 0;
}

// The allocator's arenas: the heaps its report names.
int Arenas() {
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* const report = open_memstream(&text, &length);
    if (!report) return 0;
    malloc_info(0, report);
    std::fclose(report);
    int arenas = 0;
    for (char const* at = text; at && (at = std::strstr(at, "<heap nr=")); ++at) ++arenas;
    std::free(text);
    return arenas;
}

// What the process's address-space and data limits leave beside what it
// has mapped, the least of the two; none without either.
std::optional<std::size_t> LimitsLeave() {
    std::optional<std::size_t> least;
    std::string text;
    for (auto [resource, name] :
         {std::pair{RLIMIT_AS, "VmSize:"}, std::pair{RLIMIT_DATA, "VmData:"}}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) continue;
        if (text.empty()) {
            std::ifstream file("/proc/self/status");
            text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        std::size_t const at = text.find(name);
        if (at == std::string::npos) continue;
        std::size_t const mapped = static_cast<std::size_t>(std::strtoull(
                                       text.c_str() + at + std::strlen(name), nullptr, 10)) *
                                   1024;
        std::size_t const left = limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
        least = std::min(least.value_or(left), left);
    }
    return least;
}

// A new thread's stack with its guard, of `stack` bytes (0: the default).
std::size_t StackBytes(std::size_t stack) {
    std::size_t guard = 0;
    pthread_attr_t defaults;
    if (pthread_getattr_default_np(&defaults) == 0) {
        if (stack == 0) pthread_attr_getstacksize(&defaults, &stack);
        pthread_attr_getguardsize(&defaults, &guard);
        pthread_attr_destroy(&defaults);
    }
    return stack + guard;
}

}  // namespace

int ProcessThreads() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    }
    return 0;
}

ThreadAccounts ThreadAccounts::OfThisProcess(int threads) {
    int const pool = std::max(1, Executor::Pool().maxThreadCount());
    // A pool thread that waits in the ledger for another render's room lets
    // the pool start one more in its place.
    return {.wanted = std::clamp(threads, 1, pool) + MemoryLedger::OfTheProcess().Waiting(),
            .running = Executor::PoolThreadsRunning(),
            .processThreads = ProcessThreads(),
            .arenas = Arenas(),
            .stackBytes = StackBytes(static_cast<std::size_t>(Executor::Pool().stackSize())),
            .arenaBytes = kArenaBytes,
            .arenasShared = shareArenas.load(std::memory_order_relaxed),
            .startingBeside = programs_ledger::RenewalYetToStart() ? 1 : 0,
            .besideStackBytes = StackBytes(0),
            .threadHeapBytes = kMappedApartFrom,
            .heapKeptFree = HeapYetToKeepFree()};
}

std::size_t ReservedIn(ThreadAccounts const& accounts) {
    int const starting = std::max(0, accounts.wanted - accounts.running);
    int const beside = std::max(0, accounts.startingBeside);
    std::size_t const stacks = static_cast<std::size_t>(starting) * accounts.stackBytes +
                               static_cast<std::size_t>(beside) * accounts.besideStackBytes;
    if (accounts.arenasShared) {
        return stacks + static_cast<std::size_t>(starting + beside) * accounts.threadHeapBytes +
               accounts.heapKeptFree;
    }
    // Fewer arenas than threads: those that run without one yet take it as
    // they first allocate, whenever their work first asks.
    int const free = accounts.arenas - accounts.processThreads;
    int const arenas = std::max(0, starting + beside - free);
    return stacks + static_cast<std::size_t>(arenas) * accounts.arenaBytes;
}

std::size_t ReservedForThreads(int threads) {
    return ReservedIn(ThreadAccounts::OfThisProcess(threads));
}

std::vector<std::size_t> ReservedForEachThreads(int threads) {
    int const pool = std::max(1, Executor::Pool().maxThreadCount());
    int const most = std::clamp(threads, 1, pool);
    ThreadAccounts accounts = ThreadAccounts::OfThisProcess(most);
    std::vector<std::size_t> reserved(static_cast<std::size_t>(most));
    for (int t = most; t >= 1; --t, --accounts.wanted) {
        reserved[static_cast<std::size_t>(t - 1)] = ReservedIn(accounts);
    }
    return reserved;
}

namespace {

void ShareArenas() {
    if (shareArenas.exchange(true)) return;
    // glibc takes a bound on its arenas until it holds more than eight.
    mallopt(M_ARENA_MAX, std::max(1, Arenas()));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedApartFrom));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeAtMost));
}

// Under an address-space or data limit the threads share the arenas from
// the program's start: each would otherwise map an arena of its own as it
// first allocates, counted against the limit though it barely uses it (the
// window's forty threads held 3.55 GB before any render, 0.93 GB shared), and
// the threads a render or a window starts after its figure was told took
// theirs beyond it.
bool const startedUnderALimit = [] {
    bool const limited = LimitsLeave().has_value();
    if (limited) ShareArenas();
    return limited;
}();

}  // namespace

void ShareArenasWhereNoneFits(int starting) {
    if (starting <= 0 || shareArenas.load(std::memory_order_relaxed)) return;
    // An arena is made in twice the room it keeps.
    std::optional<std::size_t> const left = LimitsLeave();
    if (!left || *left >= (static_cast<std::size_t>(starting) + 1) * kArenaBytes) return;
    ShareArenas();
}

bool StartedUnderAMemoryLimit() {
    return startedUnderALimit;
}

// What the heap may grow by between a measure and the next in its own
// steps (its top pad, a block mapped apart for the refusal's words), by
// which a figure told within them of its need was refused again at that
// figure: a render told 781 MB, 42 kB over what it measured, then held
// 64 kB more.
constexpr std::size_t kHeapStepsAtMost = std::size_t{1} << 20;

std::size_t ToldFigureLeeway() {
    if (!shareArenas.load(std::memory_order_relaxed)) return kHeapStepsAtMost;
    int const pool = std::max(1, Executor::Pool().maxThreadCount());
    std::size_t const poolThreads = ReservedForThreads(pool);
    std::size_t const oneThread = ReservedForThreads(1);
    return kKeptFreeAtMost + (poolThreads > oneThread ? poolThreads - oneThread : 0);
}

bool AThreadStarts() {
    if (!shareArenas.load(std::memory_order_relaxed)) return true;
    try {
        std::thread([] {}).join();
        return true;
    } catch (std::system_error const&) {
        return false;
    }
}
