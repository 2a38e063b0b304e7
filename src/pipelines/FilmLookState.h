#pragma once

#include <mutex>
#include <optional>
#include <utility>

#include "framework/RenderContext.h"
#include "framework/RenderParameters.h"
#include "imaging/budget/MemoryLedger.h"
#include "imaging/budget/ProcessMemory.h"
#include "pipelines/FilmLook.h"
#include "pipelines/PreparedOnce.h"

// What a film render keeps in its context: its look, made the first time a
// stage or a task of the render asks for it, from the render's record alone,
// so that every block gets the same. The look's picture layers are read as
// they stand when a step applies them, so the look may be made before the
// setup stage fills them.
template <class T>
class FilmLookState : public RenderContext::State {
public:
    FilmLook<T> const& Look(RenderRecord<T> const& record) {
        return look.Get([&] { return MakeLook(record); });
    }

    PreparedOnce<FilmLook<T>> look;

    // The room the set-up stage measured for a block before it decoded the
    // block's pictures, which the main stage's driver plans the block within
    // rather than measure it again (the pictures it decoded are counted in
    // the plan, and in what the process has mapped since); none for a block
    // no set-up stage measured (Black and White has none). What the block
    // takes stays reserved until the main stage takes the reservation
    // (TakeBlockReservation) and its work ends, or the render does.
    void KeepBlockRoom(int block, std::optional<MemoryRoom> room,
                       MemoryLedger::Reservation reservation = {}) {
        MemoryLedger::Reservation earlier;
        std::lock_guard const held(roomLock);
        blockRoom = {block, room};
        earlier = std::exchange(reserved, std::move(reservation));
    }
    std::optional<MemoryRoom> BlockRoom(int block) const {
        std::lock_guard const held(roomLock);
        return blockRoom.first == block ? blockRoom.second : std::nullopt;
    }
    MemoryLedger::Reservation TakeBlockReservation() {
        std::lock_guard const held(roomLock);
        return std::exchange(reserved, {});
    }
    void RenderEnded() override { TakeBlockReservation(); }

protected:
    // The look of the render the record describes.
    virtual FilmLook<T> MakeLook(RenderRecord<T> const& record) = 0;

private:
    mutable std::mutex roomLock;
    std::pair<int, std::optional<MemoryRoom>> blockRoom{-1, std::nullopt};
    MemoryLedger::Reservation reserved;
};

// The state of the film render the record belongs to.
template <class T>
FilmLookState<T>& FilmStateOf(RenderRecord<T> const& record) {
    return static_cast<FilmLookState<T>&>(*record.context->state);
}

// The look of the render the record belongs to.
template <class T>
FilmLook<T> const& LookOf(RenderRecord<T> const& record) {
    return FilmStateOf(record).Look(record);
}
