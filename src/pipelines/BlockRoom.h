#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

#include "effects/layers/LayerPictureReading.h"
#include "framework/RenderParameters.h"
#include "imaging/budget/MemoryLedger.h"
#include "imaging/budget/ProcessMemory.h"
#include "imaging/budget/ProgramsLedger.h"
#include "pipelines/FilmLook.h"

// The room the work of one block of a render may take: what the process may
// take now (MemoryRoomIn), with the render's `output` bytes yet to be
// written, and what one thread of the render will map (ReservedForThreads)
// set aside, and what each more of its `threads` takes beside
// (MemoryRoom::threadBytes): the plan runs on as many as fit. Measured once a block, before
// anything of it is held: by the set-up stage where the pipeline has one, before it decodes a
// picture, which hands it to the main stage (FilmLookState::BlockRoom); else by the look's driver.
std::optional<MemoryRoom> MeasureBlockRoom(std::size_t output, int threads);

// The bytes of the render's output yet to be written as the block (its
// output `block`) starts: the block's own and the later blocks'
// (RenderParameters::outputPixelsLeft), which take the machine's memory as
// they are written; none where the output lies over the source.
template <class T>
std::size_t OutputBytesLeft(RenderParameters<T> const& params, Image<T> const& block) {
    if (params.outputOverSource) return 0;
    IntRect const& b = block.Bounds();
    std::size_t const own =
        static_cast<std::size_t>(b.Width()) * static_cast<std::size_t>(b.Height());
    return std::max(own, params.outputPixelsLeft) * block.pixelStep * sizeof(T);
}

// A block's room as the process's MemoryLedger gives it: measured
// (MeasureBlockRoom) in the render's turn, less what other renders under way,
// brief work (a full check's decoding) and the layer picture cache reserved
// (the cache's once: the measure holds it mapped), and settled by `settle`,
// which measures with what it is given (as often as it must) and answers the
// bytes the block will take beyond what the process held as it measured,
// which stay reserved for the render (`owner`: its context) until the
// reservation goes. Where `settle` refuses (RenderRefusedException,
// RenderFailure) beside the others' reservations but not once they are
// given back (the room measured and all they reserved but the cache's, what
// they mapped of it being gone from the measure), the render
// waits for one to be released and measures again; a cancel through `abort`
// is heard meanwhile. Where it refuses even then, that refusal is thrown at
// once, but that it waits once where it would fit were brief work's memory
// given back. A render started from another's waiting loop
// (RenderContext::withinAnother) never waits, as the one it was started
// within lets go of nothing before it returns: it settles less the others'
// reservations all the same, and is refused where it does not fit.
//
// Other programs' reservations (programs_ledger) are deducted like the
// process's own renders', and added back whole, what they mapped of them
// too, to tell whether the render fits once they are given back. A render
// waits for other programs at most OtherProgramsWaitedForAtMost: then it
// measures without their unspent reservations, which a program running
// that long may hold for good (hung, or a batch without end), and goes on
// with what the machine has (cut or stored where it is short), or is
// refused. A refusal while other programs hold reservations names the one
// that holds the most, and what they hold (OtherProgramHoldsText).
using MeasureRoom = std::function<std::optional<MemoryRoom>()>;
template <class T>
MemoryLedger::Reservation SettleInTheLedger(
    RenderParameters<T> const& params, std::size_t output,
    std::function<std::size_t(MeasureRoom const& measure)> const& settle);

// How long a render waits for other programs' reservations at most. Only
// what they reserved and have not mapped yet stops counting then (what they
// mapped stays in the machine's measure): a render maps what it reserved as
// its work starts, so one holding most of it unmapped after a minute is hung
// or waits itself, while two renders that do not fit together take turns;
// and a save is kept waiting no longer than a user waits for one.
inline constexpr std::chrono::milliseconds kOtherProgramsWaitedForAtMost{60000};
std::chrono::milliseconds OtherProgramsWaitedForAtMost();
// For tests: waits for other programs at most `atMost` from now on.
void WaitForOtherProgramsAtMost(std::chrono::milliseconds atMost);

// For tests: while one lives, MeasureBlockRoom answers what `measure` gives
// for the bytes it sets aside (output, and the threads' reserve) in place of
// the process's accounts, which hold what the cache keeps as mapped.
class BlockRoomStandIn {
public:
    using Measure =
        std::function<std::optional<MemoryRoom>(std::size_t output, std::size_t reserved)>;
    explicit BlockRoomStandIn(Measure measure);
    ~BlockRoomStandIn();
    BlockRoomStandIn(BlockRoomStandIn const&) = delete;
    BlockRoomStandIn& operator=(BlockRoomStandIn const&) = delete;
};

// What the set-up stage settles for a block before it decodes a picture:
// the room the block has (for the main stage's driver: none where it could
// not be measured), and what the pictures the layers read are given: which
// are held in memory and which go to the render's store, and what decoding
// them may hold at once.
struct SettledBlockRoom {
    std::optional<MemoryRoom> work;
    LayerPictureRoom pictures;
    // What the block will take, reserved in the process's ledger until the
    // block's work ends.
    MemoryLedger::Reservation reserved;
    // The threads the block's work runs on (its plan's), which its decoding
    // is held to.
    int threads = 1;
};

// Measures the block's room once (in the ledger: SettleInTheLedger) and
// splits `reading`'s pictures in it:
// every picture held in memory where the room has them beside the block's
// work (PlanBlock, counting them as they will be held) and what decoding
// them holds, else the largest go to the store, each in turn, while memory
// is short; decoders keep what they hold whole aside on the store's disc only
// then. Where no split fits memory, the render is refused at once
// (RenderRefusedException, MemoryRefusalText); where one does but its store
// cannot be written or the disc has no room for it, too (RenderFailure,
// LayerPictureStoreFailedText or LayerPicturesDiscShortText). The split is
// left in `reading`.
template <class T>
SettledBlockRoom SettleBlockRoom(FilmLook<T> const& look, RenderParameters<T> const& params,
                                 LayerPictureReading& reading);

// The least the block `params` describes takes beyond what the process
// holds, as its refusal (SettleBlockRoom, or the look's driver where no
// set-up stage settles) would tell it, counted before any of its pixels or
// pictures is read or made: its images (`params.input` and `params.output`)
// need bounds alone. Its plan under no room on the threads that hold least,
// the pictures its layers read held or stored as the least of it allows,
// what decoding them holds, and its output yet to be written.
template <class T>
std::size_t LeastBlockBytes(FilmLook<T> const& look, RenderParameters<T> const& params);
