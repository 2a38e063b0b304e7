#pragma once

#include <cstddef>
#include <optional>
#include <string>

// How much more memory the process may take, and what sets that bound.
struct MemoryRoom {
    // What bounds it: the memory the machine has available (within the
    // process's control group), or the process's own limit on its address
    // space (ulimit -v) or on its data (ulimit -d).
    enum class Bound { kMachine, kAddressSpace, kData };

    std::size_t bytes = 0;
    Bound bound = Bound::kMachine;
};

// The system's own accounts of memory, as text (/proc/meminfo, the control
// group's memory.max and memory.current), and of the process (its
// /proc/self/status and limits), from which MemoryRoomIn reads.
struct MemoryAccounts {
    std::string meminfo;
    std::string groupMax;
    std::string groupCurrent;
    std::string status;
    // The soft limits, none where there is none.
    std::optional<std::size_t> addressSpaceLimit;
    std::optional<std::size_t> dataLimit;

    // This process's, read now.
    static MemoryAccounts OfThisProcess();
};

// The least room those accounts leave the process: the machine's available
// memory (MemAvailable, and what the control group's limit leaves) but
// `untouched` bytes the process has mapped and is yet to write (they take
// the machine's memory as they are written, and count against the limits
// already), and what the process's address-space and data limits leave
// beside what it has mapped (VmSize, VmData) and `reserved` bytes it will
// map beside what it counts (its threads' allocator arenas and stacks).
// Nothing where no account can be read.
std::optional<MemoryRoom> MemoryRoomIn(MemoryAccounts const& accounts, std::size_t untouched = 0,
                                       std::size_t reserved = 0);

// The same for this process now.
std::optional<MemoryRoom> MemoryTheProcessMayTake(std::size_t untouched = 0,
                                                  std::size_t reserved = 0);

// What a render on this many threads (as many as Qt's global pool runs at
// most) maps beside the pixel memory it counts: each thread's allocator
// arena (glibc reserves 64 MiB of address space for one) and its stack.
std::size_t ReservedForThreads(int threads);
