#pragma once

#include <cstddef>
#include <string>

class AbortTester;

// What the programs side by side on the machine have reserved of its memory
// and not taken yet, in one small file of the user's
// (velmo-memory.ledger in $XDG_RUNTIME_DIR, else velmo-memory-UID.ledger in
// the temporary folder), locked for each read and write. A program writes
// what its renders hold reserved (MemoryLedger) as it changes, and a render
// measuring its room deducts what the others reserved beyond what they have
// mapped of it since: each measures the machine with the other's mapped
// bytes in it already, and its unspent reservation is no room for it.
//
// An entry names its process by pid and start time, so that one of a
// process that ended (killed, crashed) is dropped by whoever reads next,
// even where its pid is taken again. A program that cannot reach the file
// shares nothing, as before.
namespace programs_ledger {

// The file, as the environment names it now.
std::string Path();

// One program's turn at measuring its room and reserving: while it lives,
// no other program takes one (a lock on a byte of the file beyond what it
// holds, gone with the process however it ends), so that two programs
// measuring at once do not both count on the same room. Waits for it,
// hearing `abort` (RenderAbortException) meanwhile; none is taken where the
// file cannot be reached or another holds it for more than a few seconds
// (stopped, say), and the program goes on as one alone.
class Turn {
public:
    explicit Turn(AbortTester const* abort);
    ~Turn();
    Turn(Turn const&) = delete;
    Turn& operator=(Turn const&) = delete;

private:
    int descriptor = -1;
};

// Tells the others this process holds `reserved` bytes reserved now (none:
// its entry goes). Neither this nor ReservedByOthers waits for the file more
// than two seconds: where another holds it longer, nothing is shared.
void Publish(std::size_t reserved);

// What the other programs reserved and have not mapped yet.
std::size_t ReservedByOthers();

}  // namespace programs_ledger
