#pragma once

#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

// What the program takes of the discs its cache folders lie on, one count
// for every store, whatever disc it is on: the layer pictures' stores, what
// renders planned to store (stored pictures and working images), and what
// decoders keep aside in scratch files. Each is weighed against a disc's
// room and counted in one turn (Turn), so that two takings never count on
// the same room.
class DiscBudget {
public:
    // Of what their disc would have free to the user without them, the
    // program's stores take at most half together, and leave at least
    // kKeptFree free: room for the system and the user's own files, which
    // may grow meanwhile.
    static constexpr qint64 kKeptFree = 1'000'000'000;
    // The bytes the stores may take of a disc with `available` bytes free.
    static qint64 RoomWithin(qint64 available);

    static DiscBudget& OfTheProgram();

    // Held while a taking is weighed against the room and counted.
    std::unique_lock<std::mutex> Turn() { return std::unique_lock(turn); }

    // The room left on a disc that has `available` bytes free now, below 0
    // where what is taken passes it (another program took the disc's room
    // since). The share is of what the disc would have free without the
    // program's takings, so that what they write does not move it.
    qint64 RoomLeft(qint64 available) const;
    // What is taken on the discs: the pictures and scratch files promised
    // and what is planned (a disc's reading of a test counts it so).
    qint64 TakenOnDiscs() const;

    // Pictures promised (and given back) their room.
    void Take(qint64 bytes) { taken += bytes; }
    // What renders planned and have not promised yet (less where given back).
    void Plan(qint64 bytes) { planned += bytes; }
    // A scratch file promised its room (taken as a picture's), in the turn;
    // and its `bytes` gone, in the turn, which it lets go.
    void TakeAside() { ++asides; }
    void AsideGone(qint64 bytes, std::unique_lock<std::mutex> inTurn);
    // Whether a scratch file holds room that its going would give back.
    bool AsidesHeld() const { return asides > 0; }
    // Waits, in the turn (let go meanwhile), until a scratch file goes,
    // calling `waiting` every short while: it ends the wait with what it
    // throws (a render's cancel).
    void WaitForAnAsideToGo(std::unique_lock<std::mutex>& inTurn,
                            std::function<void()> const& waiting);

private:
    std::mutex turn;
    std::atomic<qint64> taken{0};
    std::atomic<qint64> planned{0};
    // Scratch files promised their room and not gone yet, those gone, and
    // news of one going (under the turn).
    int asides = 0;
    std::size_t asidesGone = 0;
    std::condition_variable asideGone;
};
