#include "pipelines/BlockRoom.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>

#include "effects/layers/LayerPictureFaultWords.h"
#include "effects/layers/LayerPictureStore.h"
#include "framework/RenderContext.h"
#include "imaging/HostMemory.h"
#include "imaging/RenderException.h"
#include "imaging/budget/MemoryLedger.h"
#include "imaging/budget/MemoryRefusal.h"
#include "imaging/budget/OtherProgramsWaitedFor.h"
#include "imaging/budget/ProgramsLedger.h"
#include "pipelines/BlockPlan.h"

namespace {

struct StandIn {
    std::mutex lock;
    BlockRoomStandIn::Measure measure;
};

StandIn& TheStandIn() {
    static StandIn standIn;
    return standIn;
}

// The most one split of the pictures takes beyond what the process holds:
// its block's work as planned within `room` (which counts the pictures held
// already), or the pictures held and what decoding one of them holds at
// the least, whichever is more. The split is left in `reading`.
template <class T>
class SplitNeeds {
public:
    SplitNeeds(FilmLook<T> const& look, RenderParameters<T> const& params,
               LayerPictureReading& reading, std::size_t already,
               std::optional<MemoryRoom> const& measured)
        : look(look), params(params), reading(reading), already(already), measured(measured) {}

    // With the threads the block's work then runs on, and what they take.
    std::size_t Of(int stored, qint64 asideRoom, std::size_t room) {
        reading.StoreLargest(stored);
        std::size_t work = 0;
        threads = std::max(1, params.threads);
        if (params.input && params.output) {
            LayerPictureReading::Planned const planned(reading);
            BlockPlan const plan = PlanBlock(look, params, params.output->Bounds(),
                                             WorkingBytesAtMost(params.scaledLayerRect), room, true,
                                             measured->threadBytes);
            work = plan.bytes + plan.threadBytes;
            threads = plan.threads;
        }
        return std::max(work, already + reading.HeldBytes() + reading.LeastToDecode(asideRoom));
    }

    int threads = 1;

private:
    FilmLook<T> const& look;
    RenderParameters<T> const& params;
    LayerPictureReading& reading;
    std::size_t const already;
    std::optional<MemoryRoom> const& measured;
};

// A refusal beside other programs' reservations, its words telling which
// program holds them and what it holds, and which stopped or hung program
// held the most, where the machine's room, which they take, is what refuses (`bound`, as last
// measured); a limit of the process's own or of its control group is none of theirs.
[[noreturn]] void ThrowNamingOthers(RenderRefusedException const& refused,
                                    programs_ledger::Others const& elsewhere,
                                    std::optional<MemoryRoom::Bound> bound) {
    if (bound != MemoryRoom::Bound::kMachine) throw refused;
    QString const named = OtherProgramsNamedText(elsewhere);
    if (named.isEmpty()) throw refused;
    throw RenderRefusedException(refused.why + named);
}

std::atomic<std::chrono::milliseconds::rep> otherProgramsWaitedForAtMost{
    kOtherProgramsWaitedForAtMost.count()};

}  // namespace

std::chrono::milliseconds OtherProgramsWaitedForAtMost() {
    return std::chrono::milliseconds(otherProgramsWaitedForAtMost.load());
}

void WaitForOtherProgramsAtMost(std::chrono::milliseconds atMost) {
    otherProgramsWaitedForAtMost = atMost.count();
}

std::optional<MemoryRoom> MeasureBlockRoom(std::size_t output, int threads) {
    // The render's kept buffers count as held from here, beside its plan.
    host_count_from_here();
    // Measured for one thread, with what each more takes: the plan runs on
    // as many as fit, and the pool starts no more for it.
    std::vector<std::size_t> const reserved = ReservedForEachThreads(threads);
    StandIn& standIn = TheStandIn();
    {
        std::lock_guard const held(standIn.lock);
        if (standIn.measure) {
            // What the stand-in gives is bounded by the process's own limit
            // only where it says so.
            std::optional<MemoryRoom> room = standIn.measure(output, reserved.front());
            if (room && (room->bound == MemoryRoom::Bound::kAddressSpace ||
                         room->bound == MemoryRoom::Bound::kData)) {
                room->threadBytes.clear();
                for (std::size_t const more : reserved) {
                    room->threadBytes.push_back(
                        std::min(room->bytes, more - std::min(more, reserved.front())));
                }
            }
            return room;
        }
    }
    MemoryAccounts const accounts = MemoryAccounts::OfThisProcess();
    std::optional<MemoryRoom> room = MemoryRoomIn(accounts, output, reserved.front());
    if (!room) return room;
    room->threadBytes.assign(reserved.size(), 0);
    for (std::size_t t = 1; t < reserved.size(); ++t) {
        std::optional<MemoryRoom> const on = MemoryRoomIn(accounts, output, reserved[t]);
        room->threadBytes[t] = on && on->bytes < room->bytes ? room->bytes - on->bytes : 0;
    }
    return room;
}

template <class T>
MemoryLedger::Reservation SettleInTheLedger(
    RenderParameters<T> const& params, std::size_t output,
    std::function<std::size_t(MeasureRoom const& measure)> const& settle) {
    int const threads = params.threads;
    MemoryLedger::Turn turn(MemoryLedger::OfTheProcess(), params.context, params.abortTester);
    bool const withinAnother = params.context && params.context->withinAnother;
    bool waitedForBriefWork = false;
    // How long the render waited for other programs, all its blocks
    // together, and whether it waited for them as long as it may: their
    // unspent reservations no longer count, and it goes on with what the
    // machine has. A render driven without a context is its one block.
    RenderContext::OthersWaitedFor alone;
    RenderContext::OthersWaitedFor& waited =
        params.context ? params.context->othersWaitedFor : alone;
    for (;;) {
        std::size_t others = 0;
        std::size_t held = 0;
        programs_ledger::Others elsewhere;
        std::size_t deducted = 0;
        bool outputUncounted = false;
        // What bounded the room as last measured: what a refusal was told.
        std::optional<MemoryRoom::Bound> bound;
        // Whether the render may wait for other programs: they hold
        // reservations, mapped or not, and it has not waited for them as long
        // as it may.
        auto const mayWaitForOthers = [&] { return elsewhere.reserved > 0 && !waited.WaitedOut(); };
        auto const measure = [&]() -> std::optional<MemoryRoom> {
            // What other programs reserved and have not mapped yet takes the
            // machine's memory, as the output yet to be written does.
            elsewhere = programs_ledger::ReadOthers(params.abortTester);
            deducted = waited.WaitedOut() ? 0 : elsewhere.unspent;
            std::optional<MemoryRoom> room = MeasureBlockRoom(
                output + std::min(deducted, std::numeric_limits<std::size_t>::max() - output),
                threads);
            others = turn.Others();
            // The cache's pictures are in the measure as mapped and in the
            // others' reservations: counted once, as reserved.
            held = std::min(others, turn.Held());
            if (room) room->bytes -= std::min(room->bytes, others - held);
            // The output yet to be written takes the machine's or the
            // group's memory as it is written, unseen by the others'
            // measures; against the process's own limits it is mapped and
            // counted already.
            outputUncounted = room && (room->bound == MemoryRoom::Bound::kMachine ||
                                       room->bound == MemoryRoom::Bound::kGroup);
            bound = room ? std::optional(room->bound) : std::nullopt;
            return room;
        };
        try {
            // Measured and reserved where no other program reserved more
            // meanwhile, else measured again.
            programs_ledger::Turn const programs(params.abortTester);
            std::size_t const takes = settle(measure);
            MemoryLedger::Reservation reserved =
                turn.Reserve(takes + (outputUncounted ? output : 0));
            if (!programs.Overtaken()) return reserved;
            continue;
        } catch (RenderRefusedException const& refused) {
            if ((others == 0 && !mayWaitForOthers()) || withinAnother)
                ThrowNamingOthers(refused, elsewhere, bound);
        } catch (RenderFailure const&) {
            if ((others == 0 && !mayWaitForOthers()) || withinAnother) throw;
        }
        // Refused beside the others: where it does not fit even once all
        // they reserved is given back, the refusal stands at once; else the
        // render waits for their room. All of it is added back to the
        // measure, which no longer has what they mapped of it (of other
        // programs', what their resident memory grew by since, which their
        // renewed figures may not tell yet): where they
        // mapped less, the render may wait only to be refused once they are
        // gone, but is never refused for room it would have then. What
        // brief work holds is soon given back, mapped or not: a render that
        // fits only then waits for it once (what that work gave back may
        // stay with the allocator, and work after it would keep the render
        // waiting). What the cache holds stays: no render waits for it.
        std::size_t const brief = turn.Brief();
        std::size_t const alone = others - held -
                                  (waitedForBriefWork ? std::min(others - held, brief) : 0) +
                                  (mayWaitForOthers() ? elsewhere.mapped : 0);
        auto const measureWith = [&](std::size_t back) {
            return [&, back] {
                std::optional<MemoryRoom> room = MeasureBlockRoom(output, threads);
                if (room) room->bytes += back;
                bound = room ? std::optional(room->bound) : std::nullopt;
                return room;
            };
        };
        try {
            settle(measureWith(alone));
        } catch (RenderRefusedException const&) {
            // Told with the room as it is now, which holds still less.
            try {
                settle(measureWith(0));
            } catch (RenderRefusedException const& refused) {
                ThrowNamingOthers(refused, elsewhere, bound);
            }
            throw;
        }
        waitedForBriefWork = waitedForBriefWork || brief > 0;
        bool const waitsForOthers = mayWaitForOthers();
        // No render, brief work or other program holds room it could wait
        // for (the cache's pictures stay): the room grew since it was
        // measured, and no release would ever end a wait.
        if (!waitsForOthers && others == held) continue;
        std::optional<WaitingForOtherPrograms> told;
        std::optional<RenderContext::OthersWaitedFor::Waiting> timed;
        if (waitsForOthers) {
            told.emplace(elsewhere);
            timed.emplace(waited);
        }
        turn.WaitForARelease(params.abortTester, [&] {
            if (!waitsForOthers) return false;
            if (waited.Waited() >= OtherProgramsWaitedForAtMost()) {
                waited.WaitOut();
                return true;
            }
            // Released, or mapped: the measure changes.
            programs_ledger::Others const now = programs_ledger::ReadOthers(params.abortTester);
            return now.reserved < elsewhere.reserved || now.unspent < deducted;
        });
    }
}

template MemoryLedger::Reservation SettleInTheLedger(
    RenderParameters<unsigned char> const&, std::size_t,
    std::function<std::size_t(MeasureRoom const&)> const&);
template MemoryLedger::Reservation SettleInTheLedger(
    RenderParameters<unsigned short> const&, std::size_t,
    std::function<std::size_t(MeasureRoom const&)> const&);
template MemoryLedger::Reservation SettleInTheLedger(
    RenderParameters<float> const&, std::size_t,
    std::function<std::size_t(MeasureRoom const&)> const&);

BlockRoomStandIn::BlockRoomStandIn(Measure measure) {
    std::lock_guard const held(TheStandIn().lock);
    TheStandIn().measure = std::move(measure);
}

BlockRoomStandIn::~BlockRoomStandIn() {
    std::lock_guard const held(TheStandIn().lock);
    TheStandIn().measure = nullptr;
}

template <class T>
SettledBlockRoom SettleBlockRoom(FilmLook<T> const& look, RenderParameters<T> const& params,
                                 LayerPictureReading& reading) {
    std::shared_ptr<LayerPictureStore> const& store = look.layerStore;
    std::size_t const output = params.output ? OutputBytesLeft(params, *params.output) : 0;
    SettledBlockRoom settled;
    settled.reserved =
        SettleInTheLedger(params, output, [&](MeasureRoom const& measure) -> std::size_t {
            std::optional<MemoryRoom> measured = measure();
            if (!measured) {
                // Nothing tells the room: every picture in memory, decoded
                // side by side within the block's budget, and the driver
                // measures the work.
                reading.StoreLargest(0);
                settled = {
                    std::nullopt,
                    {store, WorkingBytesAtMost(params.scaledLayerRect), false, params.context},
                    {},
                    std::max(1, params.threads)};
                return 0;
            }
            // The plan counts the pictures in memory already, which the
            // room, as measured, holds already.
            std::size_t const already = reading.HeldAlready();
            SplitNeeds<T> needs(look, params, reading, already, measured);
            auto const room = [&] { return measured->bytes + already; };
            // Memory first: every picture held, no decoder keeping anything
            // aside.
            int const pictures = reading.ToDecode();
            std::size_t need = needs.Of(0, 0, room());
            if (need > room()) {
                // The buffers kept for reuse go first, the others' too.
                host_trim_every_owner();
                if (std::optional<MemoryRoom> const again = measure()) {
                    measured = again;
                    need = needs.Of(0, 0, room());
                }
            }
            bool const memoryShort = need > room();
            QString cannotWrite;
            if (memoryShort) {
                // The largest pictures go to the store, and decoders may keep
                // what they hold whole aside, as far as the disc has room for
                // both.
                cannotWrite = store->CannotWrite();
                qint64 const disc =
                    cannotWrite.isEmpty()
                        ? store->RoomOnDisc().value_or(std::numeric_limits<qint64>::max())
                        : 0;
                auto const fits = [&](int count) {
                    return needs.Of(count, disc, room()) <= room();
                };
                if (!fits(pictures)) {
                    std::size_t const least = needs.Of(pictures, disc, room());
                    throw RenderRefusedException(MemoryRefusalText(
                        least > already ? least - already : 0, *measured, output));
                }
                // The fewest stored that fit: storing more holds less.
                int stored = 0;
                if (!fits(0)) {
                    int low = 0;
                    stored = pictures;
                    while (stored - low > 1) {
                        int const middle = low + (stored - low) / 2;
                        (fits(middle) ? stored : low) = middle;
                    }
                }
                need = needs.Of(stored, disc, room());
                qint64 const onDisc = reading.StoredBytes();
                if (onDisc > 0 && !cannotWrite.isEmpty()) {
                    throw RenderFailure(LayerPictureStoreFailedText(store->Folder(), cannotWrite));
                }
                if (onDisc > disc) {
                    throw RenderFailure(LayerPicturesDiscShortText(store->Folder(), onDisc, disc));
                }
            }
            std::size_t const held = already + reading.HeldBytes();
            // The main stage plans the pictures held already within its room,
            // which the process's own limit counted as held: its words give
            // the limit as these would.
            MemoryRoom work = *measured;
            work.bytes = room();
            work.held = measured->held > already ? measured->held - already : 0;
            settled = {work,
                       {store, room() > held ? room() - held : 0,
                        memoryShort && cannotWrite.isEmpty(), params.context},
                       {},
                       needs.threads};
            return need > already ? need - already : 0;
        });
    return settled;
}

template SettledBlockRoom SettleBlockRoom(FilmLook<unsigned char> const&,
                                          RenderParameters<unsigned char> const&,
                                          LayerPictureReading&);
template SettledBlockRoom SettleBlockRoom(FilmLook<unsigned short> const&,
                                          RenderParameters<unsigned short> const&,
                                          LayerPictureReading&);
template SettledBlockRoom SettleBlockRoom(FilmLook<float> const&, RenderParameters<float> const&,
                                          LayerPictureReading&);

template <class T>
std::size_t LeastBlockBytes(FilmLook<T> const& look, RenderParameters<T> const& params) {
    std::size_t const output = params.output ? OutputBytesLeft(params, *params.output) : 0;
    // Measured only for what the threads beyond the first take.
    std::optional<MemoryRoom> const measured = MeasureBlockRoom(output, params.threads);
    if (!measured) return 0;
    std::vector<MultipleLayers*> lists;
    for (auto const& [layers, text] : look.layerLists) {
        layers->SetValueWithText(text);
        lists.push_back(layers);
    }
    LayerPictureReading reading(lists, look.layer, std::max(1, params.threads));
    std::size_t const already = reading.HeldAlready();
    std::shared_ptr<LayerPictureStore> const& store = look.layerStore;
    qint64 const disc = !store || !store->CannotWrite().isEmpty()
                            ? 0
                            : store->RoomOnDisc().value_or(std::numeric_limits<qint64>::max());
    SplitNeeds<T> needs(look, params, reading, already, measured);
    std::size_t const least = needs.Of(reading.ToDecode(), disc, 0);
    // The machine's memory holds the output as it is written (MemoryRefusalText).
    bool const outputUncounted = measured->bound == MemoryRoom::Bound::kMachine ||
                                 measured->bound == MemoryRoom::Bound::kGroup;
    return (least > already ? least - already : 0) + (outputUncounted ? output : 0);
}

template std::size_t LeastBlockBytes(FilmLook<unsigned char> const&,
                                     RenderParameters<unsigned char> const&);
template std::size_t LeastBlockBytes(FilmLook<unsigned short> const&,
                                     RenderParameters<unsigned short> const&);
template std::size_t LeastBlockBytes(FilmLook<float> const&, RenderParameters<float> const&);
