/*
 * Weighs the program's takings against a disc's free space and lets a caller wait until a scratch
 * file gives its room back.
 */
#include "imaging/budget/DiscBudget.h"

#include <algorithm>
#include <limits>

namespace {

// How soon a wait for a scratch file to go hears its render's cancel: the
// window may be waiting for that render to end.
constexpr std::chrono::milliseconds kAsideWaitHeardWithin{20};

}  // namespace

qint64 DiscBudget::RoomWithin(qint64 available) {
    return std::max<qint64>(0, std::min(available / 2, available - kKeptFree));
}

DiscBudget& DiscBudget::OfTheProgram() {
    static DiscBudget budget;
    return budget;
}

// With 6 GB available and 4 GB taken or planned, the disc counts as 10 GB free; half of that is 5
// GB, so 1 GB is left.
qint64 DiscBudget::RoomLeft(qint64 available) const {
    qint64 const onDisc = TakenOnDiscs();
    qint64 const free = available > std::numeric_limits<qint64>::max() - onDisc
                            ? std::numeric_limits<qint64>::max()
                            : available + onDisc;
    return RoomWithin(free) - taken.load() - planned.load();
}

qint64 DiscBudget::TakenOnDiscs() const {
    return taken.load() + planned.load();
}

void DiscBudget::AsideGone(qint64 bytes, std::unique_lock<std::mutex> inTurn) {
    taken -= bytes;
    --asides;
    ++asidesGone;
    inTurn.unlock();
    asideGone.notify_all();
}

void DiscBudget::WaitForAnAsideToGo(std::unique_lock<std::mutex>& inTurn,
                                    std::function<void()> const& waiting) {
    // The count of files gone is watched because asides could return to its old value if another
    // file was promised room meanwhile. If waiting throws, inTurn is left unlocked.
    for (std::size_t const gone = asidesGone; asidesGone == gone;) {
        asideGone.wait_for(inTurn, kAsideWaitHeardWithin);
        if (waiting) {
            inTurn.unlock();
            waiting();
            inTurn.lock();
        }
    }
}
