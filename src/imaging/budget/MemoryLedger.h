#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "imaging/HostMemory.h"

class AbortTester;

// What the renders under way have reserved of the memory the process may
// take: each measures the room once, before it takes anything, and what one
// measured is no room for another. A render takes a turn (one at a time),
// measures, deducts what the others reserved (Others) and reserves what its
// plan counts beyond what the process held as it measured, until its work
// ends. Where its plan fits only without the others' reservations it waits
// for one to be released, the turn let go meanwhile, and measures again.
//
// A reservation partly taken already is counted again by whoever measures
// after: the room is never overstated. Whether a render fits once the
// others' reservations are given back is judged with all of them added back
// to its measure, which no longer has what they mapped. Renders are told
// apart by an owner (their context): a render's own reservations are never
// deducted from its room, so a render never waits for itself.
//
// Work that holds memory only briefly (a full check's decoding of a layer
// picture) reserves it briefly, by an owner of its own: renders deduct it
// like the others', but one that would fit once it is given back waits for
// it rather than be refused.
//
// What the layer picture cache keeps between renders stands reserved while
// it is kept, of bytes the process holds already (ReserveHeld): renders
// deduct it like the others', but as a measure holds all of those bytes
// mapped, unlike a render's reservation, it adds them back (Held) to count
// them once. No render waits for it, nor counts on it alone: it goes as the
// cache drops its pictures. The programs side by side see it mapped, and it
// is not told them (Publish).
class MemoryLedger {
    // Whose: a render's, brief work's, or bytes held already.
    enum class Kind { kRender, kBrief, kHeld };

public:
    // The ledger of this process.
    static MemoryLedger& OfTheProcess();

    MemoryLedger() = default;
    MemoryLedger(MemoryLedger const&) = delete;
    MemoryLedger& operator=(MemoryLedger const&) = delete;

    // Bytes reserved, given back as it goes (or on Release).
    class Reservation {
    public:
        Reservation() = default;
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        ~Reservation();

        std::size_t Bytes() const { return bytes; }
        void Release();

    private:
        friend class MemoryLedger;
        Reservation(MemoryLedger* ledger, void const* owner, std::size_t bytes, Kind kind,
                    HostBuffers buffers, std::size_t base);

        MemoryLedger* ledger = nullptr;
        void const* owner = nullptr;
        std::size_t bytes = 0;
        Kind kind = Kind::kRender;
        // The buffers of the work that reserved, and what they held then.
        HostBuffers buffers;
        std::size_t base = 0;
    };

    // One render's (or brief work's, or the cache's) turn at measuring and
    // reserving: while it lives no other turn is taken, and no reservation
    // is made but through it. While it waits for the turn it hears `abort`
    // (RenderAbortException) within a short while.
    class Turn {
    public:
        Turn(MemoryLedger& ledger, void const* owner, AbortTester const* abort = nullptr);
        // Only where no other turn is taken now (Taken).
        Turn(MemoryLedger& ledger, void const* owner, std::try_to_lock_t);
        Turn(Turn const&) = delete;
        Turn& operator=(Turn const&) = delete;

        bool Taken() const { return held.owns_lock(); }
        // What the other renders, brief work and the cache hold reserved now,
        // but for `besides`'s.
        std::size_t Others(void const* besides = nullptr) const;
        // Of those, what brief work holds.
        std::size_t Brief() const;
        // What the reservations of bytes held already hold, this turn's own
        // too.
        std::size_t Held() const;
        // What the process may take now (MemoryRoomIn), with what the
        // pool's threads the measured work runs on (`threads`, the one it
        // measures on among them where that is the pool's) will map as they
        // start set aside (ReservedForThreads), and what Held holds added
        // back: the others' reservations are yet to be deducted. None where
        // it cannot be read.
        std::optional<std::size_t> MeasureRoom(int threads) const;
        // Waits, the turn let go meanwhile, until a reservation is released
        // (or, asked every 100 ms, `releasedElsewhere` holds: another
        // program's was) and the turn is its again; hears `abort`
        // (RenderAbortException) within a short while all along, however
        // often the others release. On a thread of the executor's pool, the
        // pool may start another meanwhile.
        void WaitForARelease(AbortTester const* abort,
                             std::function<bool()> const& releasedElsewhere = {});
        // Within a render's turn of the programs' ledger (programs_ledger::
        // Turn), a cancel heard while the reservation is told them throws
        // RenderAbortException, nothing reserved.
        Reservation Reserve(std::size_t bytes);
        Reservation ReserveBriefly(std::size_t bytes);
        // Bytes the process holds already, for as long as it holds them.
        Reservation ReserveHeld(std::size_t bytes);

    private:
        // Takes the turn, hearing `abort` meanwhile.
        void Take(AbortTester const* abort);

        MemoryLedger& ledger;
        void const* const owner;
        // Heard while what it reserves is told the programs side by side.
        AbortTester const* const abort = nullptr;
        std::unique_lock<std::mutex> held;
        mutable std::size_t releasesSeen = 0;
    };

    // Renders waiting for a release now, and the bytes renders and brief work
    // hold reserved (for tests to see one waits, and what is held).
    int Waiting() const;
    std::size_t Reserved() const;
    // Of those, what the buffers of the work that reserved them have grown
    // by since, each work's reservations at most.
    std::size_t Spent() const;

    // For tests: while set, MeasureRoom reads the process's accounts' room
    // from it, given the threads it was asked for (null: from the accounts).
    using RoomReader = std::optional<std::size_t> (*)(int threads);
    static void ReadRoomWith(RoomReader reader);

private:
    Reservation Reserve(void const* owner, std::size_t bytes, Kind kind,
                        AbortTester const* abort = nullptr);
    void Release(void const* owner, std::size_t bytes, Kind kind, HostBuffers buffers,
                 std::size_t base);
    std::map<void const*, std::size_t>& Of(Kind kind);
    // Tells the programs side by side what this process's ledger holds
    // reserved (ProgramsLedger.h). Within a render's turn the telling waits
    // for the file, hearing the render's cancel, and a reservation grown
    // elsewhere for the telling under way, hearing `abort`; the cancel goes
    // on from here where `passesCancel` (a reservation), else is left to the
    // render's next test of it (a release, which never throws).
    void Publish(bool passesCancel, AbortTester const* abort = nullptr);

    // Held by a turn for as long as it lives but while it waits.
    std::mutex turn;
    // Guards what follows; taken after `turn`, never before it.
    mutable std::mutex lock;
    std::condition_variable released;
    std::map<void const*, std::size_t> reserved;
    std::map<void const*, std::size_t> reservedBriefly;
    std::map<void const*, std::size_t> reservedHeld;
    // The reservations of renders and brief work by the buffers of the work
    // that made them: all they hold, and what the buffers held as each was
    // made.
    struct Spending {
        std::size_t reserved = 0;
        std::multiset<std::size_t> bases;
    };
    std::map<HostBuffers, Spending> spending;
    std::size_t releases = 0;
    // Changed under `lock`; read without it.
    std::atomic<int> waiting{0};
    // Held while what is reserved is read and told the programs' ledger, so
    // that the last told is the latest.
    std::mutex publishing;
};
