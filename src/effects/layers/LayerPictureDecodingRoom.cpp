/*
 * Counts the bytes that decodings hold under one lock, and makes a new one wait when its need does
 * not fit. Admit tries memory, then the disc, then a reservation beyond the bound, and last waits;
 * each way in ends in Hold, whose Grant calls Give on destruction, which wakes the waiting.
 */
#include "effects/layers/LayerPictureDecodingRoom.h"

#include <algorithm>
#include <chrono>

namespace {

// How soon a waiting decoding hears its render's cancel: the window may be
// waiting for that render to end.
constexpr std::chrono::milliseconds kRoomWaitHeardWithin{20};

}  // namespace

LayerPictureDecodingRoom& LayerPictureDecodingRoom::Shared() {
    static LayerPictureDecodingRoom room;
    return room;
}

LayerPictureDecodingRoom::Grant LayerPictureDecodingRoom::Admit(
    std::size_t inMemory, std::optional<std::size_t> aside, std::size_t most, DiscRoom const& disc,
    Beyond const& beyond, std::function<void()> const& waiting) {
    std::unique_lock taking(lock);
    if (Fits(inMemory, most)) return Hold(inMemory, false);
    std::unique_ptr<LayerPictureStore::AsideRoom> onDisc;
    // Keeping aside is worth it only when it needs fewer bytes; without a `disc` to ask, it is
    // taken as possible.
    bool keptAside = aside && *aside < inMemory;
    if (keptAside && disc) {
        taking.unlock();
        onDisc = disc();
        taking.lock();
        keptAside = onDisc != nullptr;
    }
    std::size_t const need = keptAside ? *aside : inMemory;
    if (!keptAside && beyond) {
        // The ledger's turn may wait for a render's measure: not with the
        // room held.
        taking.unlock();
        MemoryLedger::Reservation reserved = beyond(need);
        taking.lock();
        // Room given back meanwhile holds it within the bound after all.
        if (Fits(need, most)) return Hold(need, false);
        if (reserved.Bytes() > 0) return Hold(need, false, nullptr, std::move(reserved));
    }
    // With `most` 256 and 200 held, a need of 100 waits until at most 156 are held within the
    // bounds. A need of 300 could never fit, so it goes in once both counters are zero.
    while (!Fits(need, most) && (need <= most || held + heldBeyond > 0)) {
        freed.wait_for(taking, kRoomWaitHeardWithin);
        if (waiting) {
            taking.unlock();
            waiting();
            taking.lock();
        }
    }
    return Hold(need, keptAside, std::move(onDisc));
}

// The caller has the lock. A reservation picks heldBeyond by the same test the Grant's destructor
// uses, so Give subtracts from the counter that was raised.
LayerPictureDecodingRoom::Grant LayerPictureDecodingRoom::Hold(
    std::size_t need, bool aside, std::unique_ptr<LayerPictureStore::AsideRoom> disc,
    MemoryLedger::Reservation beyond) {
    (beyond.Bytes() > 0 ? heldBeyond : held) += need;
    mostHeld = std::max(mostHeld, held + heldBeyond);
    return Grant(*this, need, aside, std::move(disc), std::move(beyond));
}

void LayerPictureDecodingRoom::Give(std::size_t bytes, bool beyond) {
    {
        std::lock_guard const giving(lock);
        (beyond ? heldBeyond : held) -= bytes;
    }
    // All are woken, since each waits with its own need and bound.
    freed.notify_all();
}

std::size_t LayerPictureDecodingRoom::CheckBytesAtMost() const {
    std::lock_guard const reading(lock);
    return checkBytesAtMost;
}

void LayerPictureDecodingRoom::SetCheckBytesAtMost(std::size_t bytes) {
    std::lock_guard const setting(lock);
    checkBytesAtMost = bytes;
}

std::size_t LayerPictureDecodingRoom::Held() const {
    std::lock_guard const reading(lock);
    return held + heldBeyond;
}

std::size_t LayerPictureDecodingRoom::MostHeld() const {
    std::lock_guard const reading(lock);
    return mostHeld;
}

void LayerPictureDecodingRoom::ForgetMost() {
    std::lock_guard const forgetting(lock);
    mostHeld = held + heldBeyond;
}
