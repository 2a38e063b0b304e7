#include "imaging/budget/ThreadMemory.h"

#include <malloc.h>
#include <pthread.h>

#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "imaging/Executor.h"
#include "imaging/budget/MemoryLedger.h"
#include "imaging/budget/ProcessMemory.h"

namespace {

// glibc's arena: twice the largest threshold for mapping a request of its
// own (4 MiB for every byte of a long).
constexpr std::size_t kArenaBytes = 2 * 4 * 1024 * 1024 * sizeof(long);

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

int ProcessThreads() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    }
    return 0;
}

// A new thread's stack with its guard, as the pool starts it.
std::size_t StackBytes() {
    std::size_t stack = static_cast<std::size_t>(Executor::Pool().stackSize());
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

ThreadAccounts ThreadAccounts::OfThisProcess(int threads) {
    int const pool = std::max(1, Executor::Pool().maxThreadCount());
    // A pool thread that waits in the ledger for another render's room lets
    // the pool start one more in its place.
    return {.wanted = std::clamp(threads, 1, pool) + MemoryLedger::OfTheProcess().Waiting(),
            .running = Executor::PoolThreadsRunning(),
            .processThreads = ProcessThreads(),
            .arenas = Arenas(),
            .stackBytes = StackBytes(),
            .arenaBytes = kArenaBytes};
}

std::size_t ReservedIn(ThreadAccounts const& accounts) {
    int const starting = std::max(0, accounts.wanted - accounts.running);
    int const free = std::max(0, accounts.arenas - accounts.processThreads);
    int const arenas = std::max(0, starting - free);
    return static_cast<std::size_t>(starting) * accounts.stackBytes +
           static_cast<std::size_t>(arenas) * accounts.arenaBytes;
}

std::size_t ReservedForThreads(int threads) {
    return ReservedIn(ThreadAccounts::OfThisProcess(threads));
}
