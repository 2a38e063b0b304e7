#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "effects/layers/LayerPictureReading.h"
#include "framework/RenderParameters.h"
#include "imaging/ProcessMemory.h"
#include "pipelines/FilmLook.h"

// The room the work of one block of a render may take: what the process may
// take now (MemoryTheProcessMayTake), with the block's `output` bytes, yet to
// be written, and what the render's `threads` will map (ReservedForThreads)
// set aside. Measured once a block, before anything of it is held: by the
// set-up stage where the pipeline has one, before it decodes a picture,
// which hands it to the main stage (FilmLookState::BlockRoom); else by the
// look's driver.
std::optional<MemoryRoom> MeasureBlockRoom(std::size_t output, int threads);

// For tests: while one lives, MeasureBlockRoom answers what `measure` gives
// for the bytes it sets aside (output, and the threads' reserve) in place of
// the process's accounts.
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
};

// Measures the block's room once and splits `reading`'s pictures in it:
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
