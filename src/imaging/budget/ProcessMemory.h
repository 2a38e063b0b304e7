#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// How much more memory the process may take, and what sets that bound.
struct MemoryRoom {
    // What bounds it: the memory the machine has available, the memory limit
    // of the process's control group (or of a group above it), or the
    // process's own limit on its address space (ulimit -v) or on its data
    // (ulimit -d).
    enum class Bound { kMachine, kGroup, kAddressSpace, kData };

    std::size_t bytes = 0;
    Bound bound = Bound::kMachine;
    // The control group's limit, where that is the bound.
    std::size_t groupLimit = 0;
    // Where the process's own limit is the bound, what the process holds
    // against it already: what it has mapped and what its threads will map.
    std::size_t held = 0;
    // That limit, where it is the bound. What is held may be beyond it
    // (bytes is then 0), so held and bytes do not give it back.
    std::size_t limit = 0;
    // Where the room is a render's, measured for one thread: what each more
    // thread it may run on takes from it ([t - 1] for t threads, none for
    // one), the stacks and arenas of the pool's threads it would start
    // (ReservedForThreads) where a limit of the process's own bounds it.
    std::vector<std::size_t> threadBytes{};
};

// What a render on `threads` threads takes beyond its work from a room of
// these threadBytes (MemoryRoom::threadBytes).
inline std::size_t ThreadBytesOn(std::vector<std::size_t> const& threadBytes, int threads) {
    if (threadBytes.empty() || threads < 1) return 0;
    return threadBytes[std::min(threadBytes.size(), static_cast<std::size_t>(threads)) - 1];
}

// A control group's (version 2) accounts of its memory, as the text of its
// files memory.max, memory.high, memory.current and memory.stat.
struct GroupMemory {
    std::string max;
    std::string high;
    std::string current;
    std::string stat;
};

// The accounts of the control group that `membership` (the text of a
// process's /proc/PID/cgroup) names and of every group above it, the
// process's own first, as the hierarchy mounted at `mount` holds them; none
// where it names no group of version 2 within the mount.
std::vector<GroupMemory> GroupMemoryOf(std::string const& membership,
                                       std::string const& mount = "/sys/fs/cgroup");

// The system's own accounts of memory, as text (/proc/meminfo, the control
// groups'), and of the process (its /proc/self/status and limits), from
// which MemoryRoomIn reads.
struct MemoryAccounts {
    std::string meminfo;
    // The process's control group, then those above it.
    std::vector<GroupMemory> groups;
    std::string status;
    // The soft limits, none where there is none.
    std::optional<std::size_t> addressSpaceLimit;
    std::optional<std::size_t> dataLimit;

    // This process's, read now (for a benchmark that sets
    // VELMO_BENCH_MACHINE_BYTES, on a machine that has that much for the
    // processes of its group).
    static MemoryAccounts OfThisProcess();
};

// The least room those accounts leave the process: the machine's available
// memory (MemAvailable) and what the memory limits of its control group and
// of every group above it leave (memory.max or memory.high, less what the
// group holds but its file pages the kernel may take back, those not yet
// written out excepted), each but `untouched` bytes the process has mapped
// and is yet to write (they take memory as they are written, and count
// against the process's own limits already), and what the process's
// address-space and data limits leave beside what it has mapped (VmSize,
// VmData) and `reserved` bytes it will map beside what it counts (its
// threads' allocator arenas and stacks). Nothing where no account can be
// read.
std::optional<MemoryRoom> MemoryRoomIn(MemoryAccounts const& accounts, std::size_t untouched = 0,
                                       std::size_t reserved = 0);

// What a render on this many threads (as many as the executor's pool, which
// runs its jobs, has at most) maps beside the memory it counts: the stacks
// of the pool's threads it is yet to start, and their allocator arenas where
// no free one is left (ThreadMemory.h). Threads that run already are mapped
// already. A render holds its work to the threads it counted
// (Executor::ThreadsAtMost), so that the pool starts no more for it.
std::size_t ReservedForThreads(int threads);
// The same for a render on 1 .. `threads` threads, each counted from one
// reading of the process's accounts ([t - 1] for t threads).
std::vector<std::size_t> ReservedForEachThreads(int threads);
