#include "imaging/budget/MemoryLedger.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <new>
#include <thread>
#include <utility>

#include "imaging/AbortTester.h"
#include "imaging/Executor.h"
#include "imaging/MappedBlocks.h"
#include "imaging/RenderException.h"
#include "imaging/budget/ProcessMemory.h"
#include "imaging/budget/ProgramsLedger.h"

namespace {

// How soon a waiting render hears its cancel: the window's preview cancels
// renders as the user moves a control.
constexpr std::chrono::milliseconds kAbortHeardWithin{20};
// How often a turn another holds is tried while its cancel is heard.
constexpr std::chrono::milliseconds kTurnTriedEvery{1};
// How often a waiting render reads the other programs' ledger file.
constexpr std::chrono::milliseconds kElsewhereAskedEvery{100};

std::atomic<MemoryLedger::RoomReader> roomReader{nullptr};

}  // namespace

MemoryLedger& MemoryLedger::OfTheProcess() {
    static MemoryLedger ledger;
    return ledger;
}

MemoryLedger::Reservation::Reservation(MemoryLedger* ledger, void const* owner, std::size_t bytes,
                                       Kind kind, HostBuffers buffers, std::size_t base)
    : ledger(ledger),
      owner(owner),
      bytes(bytes),
      kind(kind),
      buffers(std::move(buffers)),
      base(base) {}

MemoryLedger::Reservation::Reservation(Reservation&& other) noexcept
    : ledger(std::exchange(other.ledger, nullptr)),
      owner(other.owner),
      bytes(other.bytes),
      kind(other.kind),
      buffers(std::move(other.buffers)),
      base(other.base) {}

MemoryLedger::Reservation& MemoryLedger::Reservation::operator=(Reservation&& other) noexcept {
    if (this != &other) {
        Release();
        ledger = std::exchange(other.ledger, nullptr);
        owner = other.owner;
        bytes = other.bytes;
        kind = other.kind;
        buffers = std::move(other.buffers);
        base = other.base;
    }
    return *this;
}

MemoryLedger::Reservation::~Reservation() {
    Release();
}

void MemoryLedger::Reservation::Release() {
    if (MemoryLedger* const from = std::exchange(ledger, nullptr))
        from->Release(owner, bytes, kind, std::move(buffers), base);
}

MemoryLedger::Turn::Turn(MemoryLedger& ledger, void const* owner, AbortTester const* abort)
    : ledger(ledger), owner(owner), abort(abort), held(ledger.turn, std::defer_lock) {
    Take(abort);
}

void MemoryLedger::Turn::Take(AbortTester const* abort) {
    if (!abort) {
        held.lock();
        return;
    }
    // Tried again and again rather than waited for with a time limit: a timed
    // wait on a mutex is a call the thread checkers do not follow, so every
    // access under the turn would look unguarded to them.
    while (!held.try_lock()) {
        std::this_thread::sleep_for(kTurnTriedEvery);
        abort->TestThrow();
    }
}

MemoryLedger::Turn::Turn(MemoryLedger& ledger, void const* owner, std::try_to_lock_t)
    : ledger(ledger), owner(owner), held(ledger.turn, std::try_to_lock) {}

std::size_t MemoryLedger::Turn::Others(void const* besides) const {
    std::lock_guard const guard(ledger.lock);
    std::size_t others = 0;
    releasesSeen = ledger.releases;
    for (auto const* held : {&ledger.reserved, &ledger.reservedBriefly, &ledger.reservedHeld}) {
        for (auto const& [by, bytes] : *held) {
            if (by != owner && (!besides || by != besides)) others += bytes;
        }
    }
    return others;
}

std::size_t MemoryLedger::Turn::Brief() const {
    std::lock_guard const guard(ledger.lock);
    std::size_t brief = 0;
    for (auto const& [by, bytes] : ledger.reservedBriefly) {
        if (by != owner) brief += bytes;
    }
    return brief;
}

std::size_t MemoryLedger::Turn::Held() const {
    std::lock_guard const guard(ledger.lock);
    std::size_t held = 0;
    for (auto const& [by, bytes] : ledger.reservedHeld) held += bytes;
    return held;
}

std::optional<std::size_t> MemoryLedger::Turn::MeasureRoom(int threads) const {
    std::optional<std::size_t> room;
    try {
        if (RoomReader const reader = roomReader.load()) {
            room = reader(threads);
        } else if (std::optional<MemoryRoom> const measured = MemoryRoomIn(
                       MemoryAccounts::OfThisProcess(), 0, ReservedForThreads(threads))) {
            room = measured->bytes;
        }
    } catch (std::bad_alloc const&) {
        return std::nullopt;
    }
    if (room) *room += Held();
    return room;
}

void MemoryLedger::Turn::WaitForARelease(AbortTester const* abort,
                                         std::function<bool()> const& releasedElsewhere) {
    std::size_t seen = 0;
    {
        std::lock_guard const guard(ledger.lock);
        seen = releasesSeen;
        ++ledger.waiting;
    }
    held.unlock();
    // A pool thread that waits lets the pool start another in its place: the
    // render whose release it waits for may need one to end its work.
    QThreadPool& pool = Executor::Pool();
    bool const pooled = pool.contains(QThread::currentThread());
    if (pooled) pool.releaseThread();
    struct Leaving {
        MemoryLedger& ledger;
        QThreadPool* pool;
        ~Leaving() {
            if (pool) pool->reserveThread();
            std::lock_guard const guard(ledger.lock);
            --ledger.waiting;
        }
    } const leaving{ledger, pooled ? &pool : nullptr};
    auto asked = std::chrono::steady_clock::now();
    for (;;) {
        bool released = false;
        {
            std::unique_lock guard(ledger.lock);
            released = ledger.released.wait_for(guard, kAbortHeardWithin,
                                                [&] { return ledger.releases != seen; });
        }
        // Heard whether or not a release came: in a stream of them the
        // render would otherwise only ever measure again.
        if (abort) abort->TestThrow();
        if (released) break;
        if (releasedElsewhere && std::chrono::steady_clock::now() - asked >= kElsewhereAskedEvery) {
            if (releasedElsewhere()) break;
            asked = std::chrono::steady_clock::now();
        }
    }
    Take(abort);
}

MemoryLedger::Reservation MemoryLedger::Turn::Reserve(std::size_t bytes) {
    return ledger.Reserve(owner, bytes, Kind::kRender, abort);
}

MemoryLedger::Reservation MemoryLedger::Turn::ReserveBriefly(std::size_t bytes) {
    return ledger.Reserve(owner, bytes, Kind::kBrief, abort);
}

MemoryLedger::Reservation MemoryLedger::Turn::ReserveHeld(std::size_t bytes) {
    return ledger.Reserve(owner, bytes, Kind::kHeld);
}

int MemoryLedger::Waiting() const {
    return waiting.load();
}

std::size_t MemoryLedger::Reserved() const {
    std::lock_guard const guard(lock);
    std::size_t bytes = 0;
    for (auto const* each : {&reserved, &reservedBriefly}) {
        for (auto const& [by, held] : *each) bytes += held;
    }
    return bytes;
}

void MemoryLedger::ReadRoomWith(RoomReader reader) {
    roomReader = reader;
}

std::map<void const*, std::size_t>& MemoryLedger::Of(Kind kind) {
    switch (kind) {
        case Kind::kBrief:
            return reservedBriefly;
        case Kind::kHeld:
            return reservedHeld;
        case Kind::kRender:
            break;
    }
    return reserved;
}

MemoryLedger::Reservation MemoryLedger::Reserve(void const* owner, std::size_t bytes, Kind kind,
                                                AbortTester const* abort) {
    if (bytes == 0) return {};
    // Its work maps what it reserved through its buffers: what they grow by
    // from here is spent of it, and what the process maps elsewhere is not.
    HostBuffers buffers = kind == Kind::kHeld ? nullptr : host_buffers_here();
    std::size_t const base = buffers ? buffers->HeldBytes() : 0;
    {
        std::lock_guard const guard(lock);
        Of(kind)[owner] += bytes;
        if (buffers) {
            Spending& of = spending[buffers];
            of.reserved += bytes;
            of.bases.insert(base);
        }
    }
    Reservation reservation{this, owner, bytes, kind, std::move(buffers), base};
    // A render's cancel heard as it is told goes on, and the reservation
    // goes back.
    if (kind != Kind::kHeld) Publish(true, abort);
    return reservation;
}

void MemoryLedger::Release(void const* owner, std::size_t bytes, Kind kind, HostBuffers buffers,
                           std::size_t base) {
    {
        std::lock_guard const guard(lock);
        if (auto const of = buffers ? spending.find(buffers) : spending.end();
            of != spending.end()) {
            of->second.reserved -= std::min(of->second.reserved, bytes);
            if (auto const at = of->second.bases.find(base); at != of->second.bases.end())
                of->second.bases.erase(at);
            if (of->second.bases.empty()) spending.erase(of);
        }
        std::map<void const*, std::size_t>& from = Of(kind);
        auto const at = from.find(owner);
        if (at != from.end()) {
            at->second -= std::min(at->second, bytes);
            if (at->second == 0) from.erase(at);
        }
        ++releases;
    }
    released.notify_all();
    if (kind != Kind::kHeld) Publish(false);
}

std::size_t MemoryLedger::Spent() const {
    std::lock_guard const guard(lock);
    std::size_t spent = 0;
    // A work's reservations together spend what its buffers grew by since
    // the first of those it holds was made, all they hold at most.
    for (auto const& [buffers, of] : spending) {
        std::size_t const held = buffers->HeldBytes();
        std::size_t const base = *of.bases.begin();
        spent += std::min(of.reserved, held - std::min(held, base));
    }
    return spent;
}

void MemoryLedger::Publish(bool passesCancel, AbortTester const* abort) {
    if (this != &OfTheProcess()) return;
    static bool const reads =
        (programs_ledger::ReadSpentWith([] { return OfTheProcess().Spent(); }), true);
    (void)reads;
    try {
        {
            std::lock_guard const guard(publishing);
            programs_ledger::Tell(Reserved());
        }
        programs_ledger::PublishHearing(abort);
    } catch (RenderAbortException const&) {
        if (passesCancel) throw;
    } catch (...) {
        // Unpublished, the others count this program's memory as it maps it.
    }
}
