#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class AbortTester;

// What the programs side by side on the machine have reserved of its memory
// and not taken yet, in one small file of the user's
// (velmo-programs.ledger in $XDG_RUNTIME_DIR, else velmo-programs-UID.ledger in
// the temporary folder), locked for each read and write. A program writes
// what its renders hold reserved (MemoryLedger) as it changes, and a render
// measuring its room deducts what the others reserved beyond what they have
// mapped of it since (their renders' buffers, not whatever else they map):
// each measures the machine with the other's mapped bytes in it already,
// and its unspent reservation is no room for it.
//
// The file is the user's own, with one name and no other (one link, mode
// 0600, not a symlink), and begins with a line naming it a ledger: nothing
// else is read, written or cut; a program that cannot reach such a file
// shares nothing, as before.
//
// Another program's entry counts only while it is a Velmo program that runs:
// its process (pid and start time) holds a lock on a byte of the file its
// pid names, which goes with it however it ends (any process of the user
// could take it, as it could write the file: the user's own processes are
// trusted as the file is); it is not stopped (a debugger, Ctrl-Z), its state read at
// each reading; and it renewed its entry lately, as a program does every
// second while it holds a reservation. An entry that is not so is dropped by
// whoever reads next (a stopped program's stays, uncounted). A pid's first
// line is its entry, whatever follows.
namespace programs_ledger {

// The file, as the environment names it now.
std::string Path();

// One program's turn at measuring its room and reserving, on the thread that
// lives it. No lock is held: the file is read by the turn's measure
// (Others), and where another program reserved more between that reading
// and this thread's publishing of its reservation, the turn is overtaken and
// the render measures again. Waits for the file in the turn hear `abort`.
class Turn {
public:
    explicit Turn(AbortTester const* abort);
    ~Turn();
    Turn(Turn const&) = delete;
    Turn& operator=(Turn const&) = delete;

    // Whether another program reserved more after the turn's last reading
    // and before its publishing, or went on from being stopped as it read:
    // its measure no longer holds.
    bool Overtaken() const { return overtaken; }

private:
    friend struct TurnAccess;
    AbortTester const* const abort;
    Turn* const outer;
    std::optional<std::uint64_t> read;
    // The programs stopped at that reading, which counted for nothing.
    std::vector<long> stopped;
    bool overtaken = false;
};

// What this process holds reserved now (none: its entry goes, and it tells
// at once that it lives no more), for its entry's next writing.
void Tell(std::size_t reserved);
// Writes what was told last, and renews it every second while it holds any.
// Within a render's turn it waits for the file, hearing the render's
// cancel; elsewhere a release never waits (where the file is held, the
// renewal writes it a second later), and a reservation grown waits for the
// writing under way.
void Publish();
// The same, hearing `abort` (where given) in that last wait.
void PublishHearing(AbortTester const* abort);
// Tell and Publish.
void Publish(std::size_t reserved);

// Whether the thread that renews this program's entry is yet to start: it
// starts as the program first tells a reservation, and maps its stack and
// an allocator arena then (ThreadMemory).
bool RenewalYetToStart();

// What the process's renders have mapped of what they reserved (their own
// buffers grown since), read by `spent` at each writing of its entry and
// told the others: what else the process maps is in their measure of the
// machine, and none of its reservations.
void ReadSpentWith(std::size_t (*spent)());

// What the other programs hold, as read now.
struct Others {
    // Reserved and not mapped yet, the machine's memory at most: no room.
    std::size_t unspent = 0;
    // Reserved in all, mapped or not: room once they have let go of it.
    std::size_t reserved = 0;
    // Of that, what their resident memory grew by (at most what they
    // reserved): what their letting go gives back to a measure of the
    // machine at most, which their renewed figures may not tell yet.
    std::size_t mapped = 0;
    // How many programs hold them, and the one that holds the most, for
    // words: its name, pid and reservation.
    int programs = 0;
    std::string name;
    long pid = 0;
    std::size_t held = 0;
    // Of the programs that count for nothing as they are stopped or renew
    // their entries no more (hung), the one that held the most: its name,
    // pid and reservation, for a refusal to name.
    std::string idleName;
    long idlePid = 0;
    std::size_t idleHeld = 0;
};
Others ReadOthers(AbortTester const* abort = nullptr);

// How long a program waits for the file's lock once, before it goes on
// unshared: one stopped or hung holding it freezes no other. After such a
// wait, the program only tries the lock (no wait) until it finds it free.
inline constexpr int kLockWaitedAtMostMs = 2000;

// For tests: this process renews its entry no more.
void StopRenewingForTests();

}  // namespace programs_ledger
