#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Other processes as /proc tells of them now, for the programs' ledger to
// know whether an entry's program still runs.
namespace programs_ledger {

// A process's state, its start in clock ticks since the machine's (which
// tells it from a later one given its pid), and its name; none where it
// runs no more (one ended but not yet waited for by its parent holds no
// memory).
struct ProcessState {
    char state = 0;
    unsigned long long started = 0;
    std::string name;
};
std::optional<ProcessState> StateOf(long pid);

// Its resident bytes but those of files and shared memory.
std::optional<std::size_t> AnonymousResidentOf(long pid);

}  // namespace programs_ledger
