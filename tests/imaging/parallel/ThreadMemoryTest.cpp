// What a render reserves for the threads it is yet to start: a thread that
// runs already has its stack and its allocator arena in the process's
// mappings, which the room is measured beside.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "imaging/Executor.h"
#include "imaging/budget/ProcessMemory.h"
#include "imaging/budget/ProgramsLedger.h"
#include "imaging/budget/ThreadMemory.h"
#include "support/AddressSpaceMapped.h"
#include "support/PoolThreads.h"
#include "support/StartedUnderALimit.h"

namespace {

constexpr std::size_t kMebibyte = std::size_t{1} << 20;

struct ReserveCase {
    char const* label;
    ThreadAccounts accounts;
    std::size_t bytes;
};

void PrintTo(ReserveCase const& c, std::ostream* os) {
    *os << c.label;
}

class ThreadReserve : public testing::TestWithParam<ReserveCase> {};

TEST_P(ThreadReserve, CountsWhatTheThreadsYetToStartMap) {
    EXPECT_EQ(ReservedIn(GetParam().accounts), GetParam().bytes);
}

constexpr std::size_t kStack = 8 * kMebibyte + 4096;
constexpr std::size_t kArena = 64 * kMebibyte;
constexpr std::size_t kHeap = 4 * kMebibyte;
constexpr std::size_t kKept = 16 * kMebibyte;

INSTANTIATE_TEST_SUITE_P(
    Table, ThreadReserve,
    testing::Values(
        ReserveCase{"NoneRunsYet", {8, 0, 2, 2, kStack, kArena}, 8 * (kStack + kArena)},
        ReserveCase{"EveryOneRuns", {8, 8, 10, 10, kStack, kArena}, 0},
        ReserveCase{"MoreRunThanTheRenderWants", {3, 8, 10, 10, kStack, kArena}, 0},
        ReserveCase{"SomeRun", {6, 2, 4, 4, kStack, kArena}, 4 * (kStack + kArena)},
        // Threads that ended left their arenas free for those that start.
        ReserveCase{"ArenasLeftFree", {6, 2, 4, 7, kStack, kArena}, 4 * kStack + kArena},
        ReserveCase{"EnoughArenasFree", {6, 0, 3, 12, kStack, kArena}, 6 * kStack},
        // Where the arenas are shared, each thread that starts grows the
        // heap by its small blocks, and the heap may keep free what it does
        // not yet; the threads that run have theirs in it already.
        ReserveCase{"ArenasShared",
                    {6, 2, 4, 1, kStack, kArena, true, 0, 0, kHeap, kKept},
                    4 * kStack + 4 * kHeap + kKept},
        ReserveCase{
            "ArenasSharedEveryOneRuns", {8, 8, 10, 1, kStack, kArena, true, 0, 0, kHeap, 0}, 0},
        // A thread that runs but has not allocated yet takes an arena as it
        // first does: the programs ledger's renewal took its own at its first
        // renewal, a second in, from the room of a render on eight threads.
        ReserveCase{
            "RunningThreadsOweArenas", {6, 2, 5, 4, kStack, kArena}, 4 * kStack + 5 * kArena},
        ReserveCase{"EveryOneRunsOneOwesAnArena", {8, 8, 10, 9, kStack, kArena}, kArena},
        // The renewal yet to start maps its own stack and an arena; where
        // they are shared, its stack alone.
        ReserveCase{"ARenewalYetToStart",
                    {1, 1, 2, 2, kStack, kArena, false, 1, kStack / 8},
                    kStack / 8 + kArena},
        ReserveCase{"ARenewalYetToStartBesideThePool",
                    {6, 2, 4, 5, kStack, kArena, false, 1, kStack / 8},
                    4 * kStack + kStack / 8 + 4 * kArena},
        ReserveCase{"ARenewalYetToStartWhereArenasAreShared",
                    {1, 1, 2, 1, kStack, kArena, true, 1, kStack / 8, kHeap, kKept},
                    kStack / 8 + kHeap + kKept}),
    [](testing::TestParamInfo<ReserveCase> const& info) { return info.param.label; });

// The false refusal of a render that fits: the threads running already were
// counted again beside the mappings that hold them.
void ExpectRunningThreadsNotReservedAgain() {
    velmo::test::PoolThreads const pool(4);
    ASSERT_TRUE(velmo::test::StartEveryPoolThread());
    EXPECT_GE(Executor::PoolThreadsRunning(), 4);
    for (int const threads : {4, 2}) {
        // What the process reserves beside them: the programs ledger's
        // renewal, where it is yet to start, is no pool thread.
        ThreadAccounts const accounts = ThreadAccounts::OfThisProcess(threads);
        ThreadAccounts besides = accounts;
        besides.wanted = 0;
        EXPECT_EQ(ReservedIn(accounts), ReservedIn(besides)) << threads;
    }
}

TEST(ThreadMemory, ThreadsThatRunAlreadyAreNotReservedAgain) {
    ExpectRunningThreadsNotReservedAgain();
}

// Where the threads share the arenas, from a start under a limit, too: each
// counted 64 MiB, run or not.
TEST(ThreadMemoryDeathTest, ThreadsThatRunAlreadyAreNotReservedAgainUnderALimit) {
    VELMO_TEST_STARTED_UNDER_A_LIMIT();
    EXPECT_TRUE(ThreadAccounts::OfThisProcess(1).arenasShared);
    ExpectRunningThreadsNotReservedAgain();
}

// The accounts of this process are read: the arenas the allocator has, at
// least one, and a stack's size.
TEST(ThreadMemory, TheProcessAccountsAreRead) {
    ThreadAccounts const accounts = ThreadAccounts::OfThisProcess(64);
    EXPECT_EQ(accounts.wanted, Executor::Pool().maxThreadCount());
    EXPECT_GE(accounts.processThreads, 1);
    EXPECT_GE(accounts.arenas, 1);
    EXPECT_GT(accounts.stackBytes, 64 * 1024u);
    EXPECT_EQ(accounts.arenaBytes, kArena);
}

// In a process of its own, where no reservation was told yet: whether the
// accounts counted the programs ledger's renewal as yet to start, and
// whether what telling the first reservation maps (the renewal's stack and
// arena) stays within what they counted for it.
[[noreturn]] void TellTheFirstReservation() {
    bool const counted = ThreadAccounts::OfThisProcess(1).startingBeside == 1;
    std::size_t const before = test_support::AddressSpaceMapped() + ReservedForThreads(1);
    programs_ledger::Publish(1);
    std::size_t const after = test_support::AddressSpaceMapped() + ReservedForThreads(1);
    programs_ledger::Publish(0);
    if (!counted) _exit(2);
    // What the ledger's reading and writing take in the heap is no thread's.
    if (after <= before + 4 * kMebibyte) _exit(0);
    std::fprintf(stderr, "mapped and counted: %zu before, %zu after\n", before, after);
    _exit(1);
}

// The first reservation told starts the thread that renews the program's
// entry in the programs' ledger: its stack was mapped beside a photo's room
// counted to the last megabyte, and its arena a second later beside a
// render's, and each ran out of memory.
TEST(ThreadMemoryDeathTest, TheLedgersRenewalIsCountedBeforeItStarts) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map their own shadows beside every mapping";
#else
    std::string const style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(TellTheFirstReservation(), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
#endif
}

// Under an address-space limit that leaves room for a thread's stack but not
// for an arena of its own, once the arenas are shared: the blocks a thread
// allocates that the allocator maps on their own, of 64 small ones.
int BlocksMappedApartUnderATightLimit() {
    rlimit const limit{test_support::AddressSpaceMapped() + 48 * kMebibyte, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 100;
    ShareArenasWhereNoneFits(1);
    std::size_t mapped = 0;
    std::thread([&] {
        std::vector<void*> blocks;
        for (int i = 0; i < 64; ++i) blocks.push_back(std::malloc(1024));
        mapped = mallinfo2().hblks;
        for (void* block : blocks) std::free(block);
    }).join();
    return static_cast<int>(std::min<std::size_t>(mapped, 100));
}

// A thread started where no arena fits allocates from one there is: without
// that, the allocator maps every block it asks for on its own, at system
// calls and page faults each.
TEST(ThreadMemoryDeathTest, ThreadsShareTheArenasWhereNoneFits) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators keep no arenas";
#else
    EXPECT_EXIT(std::_Exit(BlocksMappedApartUnderATightLimit() < 32 ? 0 : 1),
                testing::ExitedWithCode(0), "");
#endif
}

// Eight threads that allocate: the arenas there are then.
int ArenasAfterEightThreadsAllocate() {
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([] {
            void* volatile block = std::malloc(1024);
            std::free(block);
        });
    }
    for (std::thread& thread : threads) thread.join();
    return ThreadAccounts::OfThisProcess(1).arenas;
}

// A program started under an address-space limit: its threads share the
// arenas from the start, so that those a window or a render starts after a
// figure was told map no 64 MiB each beyond it.
TEST(ThreadMemoryDeathTest, ThreadsShareTheArenasFromAStartUnderALimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators keep no arenas";
#else
    if (test_support::StartedUnderALimit()) {
        EXPECT_TRUE(ThreadAccounts::OfThisProcess(1).arenasShared);
        EXPECT_EQ(ArenasAfterEightThreadsAllocate(), 1);
        // A block of a few megabytes comes from the shared heap, and stays
        // there once freed for the next to take: given back and faulted in
        // again at each render's band, it cost a fifth more processor time.
        void* volatile block = std::malloc(2 * kMebibyte);
        EXPECT_EQ(mallinfo2().hblks, 0u);
        std::free(block);
        EXPECT_GE(mallinfo2().fordblks, 2 * kMebibyte);
        return;
    }
    EXPECT_EQ(test_support::RunTheTestAgainUnderALimit(), 0);
    // Without a limit each thread keeps an arena of its own.
    if (!StartedUnderAMemoryLimit()) EXPECT_FALSE(ThreadAccounts::OfThisProcess(1).arenasShared);
#endif
}

// Where no thread can start, a run nobody waits on and a job aside are
// refused as memory short: Qt's pools dropped a thread they could not start
// and the work with it, and a thumbnail's photo was never read. A run that
// is waited for is worked by the waiting thread.
TEST(ThreadMemoryDeathTest, WorkNoThreadCanStartForIsRefusedNotDropped) {
    VELMO_TEST_STARTED_UNDER_A_LIMIT();
    // No thread has ended in this run yet, so none left a stack to reuse.
    rlimit tight{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &tight), 0);
    tight.rlim_cur = test_support::AddressSpaceMapped() + kMebibyte;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    EXPECT_FALSE(AThreadStarts());
    auto const job = [] { return kZkSuccess; };
    EXPECT_THROW(Executor::Start({job}, Executor::Plan{.unwaited = true}), std::bad_alloc);
    EXPECT_THROW(Executor::StartAside(job), std::bad_alloc);
    EXPECT_EQ(Executor::Run(2, [](std::size_t) { return kZkSuccess; }), kZkSuccess);
}

}  // namespace
