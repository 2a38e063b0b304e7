#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "effects/layers/LayerPictureStore.h"
#include "imaging/budget/MemoryLedger.h"

// The memory every layer picture decoding of the process holds at once
// beside its rows (LayerPictureShape::BytesToDecode): renders' and the full
// checks' alike, so that a check started beside a render, or renders side by
// side, do not each hold their own bound's worth. Each decoding is let in by
// the bound its caller gives (a render: what its room leaves beside its
// pictures; a check: kCheckBytesAtMost, or beyond it what the process's room
// has, reserved in its ledger) and gives back what it took as it ends.
class LayerPictureDecodingRoom {
public:
    static LayerPictureDecodingRoom& Shared();

    // Room on the disc for what a decoding keeps aside, taken where the disc
    // has it (LayerPictureStore::PromiseAside); none where not.
    using DiscRoom = std::function<std::unique_ptr<LayerPictureStore::AsideRoom>()>;
    // Memory beyond the caller's bound for a decoding of this many bytes that
    // would otherwise wait, reserved where the process's room has it; none
    // (nothing reserved) where not.
    using Beyond = std::function<MemoryLedger::Reservation(std::size_t bytes)>;

    // What one decoding took, given back as it goes, with the room on the
    // disc its scratch file was promised.
    class Grant {
    public:
        Grant(LayerPictureDecodingRoom& room, std::size_t bytes, bool aside,
              std::unique_ptr<LayerPictureStore::AsideRoom> disc, MemoryLedger::Reservation beyond)
            : room(&room),
              bytes(bytes),
              aside(aside),
              disc(std::move(disc)),
              beyond(std::move(beyond)) {}
        Grant(Grant&& other) noexcept
            : room(other.room),
              bytes(other.bytes),
              aside(other.aside),
              disc(std::move(other.disc)),
              beyond(std::move(other.beyond)) {
            other.room = nullptr;
        }
        Grant(Grant const&) = delete;
        Grant& operator=(Grant const&) = delete;
        Grant& operator=(Grant&&) = delete;
        ~Grant() {
            // The file goes first, so that a decoding the memory given back
            // lets in finds its room on the disc.
            disc.reset();
            if (room) room->Give(bytes, this->beyond.Bytes() > 0);
        }
        // Whether the decoder keeps what it holds whole aside.
        bool Aside() const { return aside; }
        std::size_t Bytes() const { return bytes; }

    private:
        LayerPictureDecodingRoom* room;
        std::size_t bytes;
        bool aside;
        std::unique_ptr<LayerPictureStore::AsideRoom> disc;
        // Given back after the memory, which it covers.
        MemoryLedger::Reservation beyond;
    };

    // Lets a decoding in that holds `inMemory` bytes, or `aside` bytes with
    // what it holds whole kept aside in a scratch file (none where it cannot
    // keep it aside): in memory where that fits beside what every other
    // decoding holds within `most`; else kept aside, rather than waiting,
    // where it can and `disc`, where given, has the room for its file (asked
    // only then); else in memory beyond `most`, at once, where `beyond`,
    // where given, reserves it; else once it fits. A need beyond `most` alone
    // (which a render's plan never gives) waits until no other decoding
    // holds anything, within its bound or beyond it. A wait hears `waiting`
    // within a short while, and ends with what it throws (a render's
    // cancel), nothing held; the disc is read with the room let go, so that
    // a stalled folder holds up no other decoding.
    Grant Admit(std::size_t inMemory, std::optional<std::size_t> aside, std::size_t most,
                DiscRoom const& disc = {}, Beyond const& beyond = {},
                std::function<void()> const& waiting = {});

    // What the full checks' decodings may hold at once together with every
    // other, but those the process's room lets in beyond it: 8 pictures that
    // can keep what they hold whole aside, checked side by side, hold within
    // this of what one checked alone holds. A test may set another.
    static constexpr std::size_t kCheckBytesAtMost = std::size_t{256} << 20;
    std::size_t CheckBytesAtMost() const;
    void SetCheckBytesAtMost(std::size_t bytes);

    // The bytes held now, beyond the bounds too, and the most held at once
    // since the last ForgetMost: for tests and benchmarks.
    std::size_t Held() const;
    std::size_t MostHeld() const;
    void ForgetMost();

private:
    void Give(std::size_t bytes, bool beyond);
    // Whether `need` fits now, beside what is held, within `most`: nothing
    // always does.
    bool Fits(std::size_t need, std::size_t most) const { return need == 0 || held + need <= most; }
    Grant Hold(std::size_t need, bool aside,
               std::unique_ptr<LayerPictureStore::AsideRoom> disc = nullptr,
               MemoryLedger::Reservation beyond = {});

    mutable std::mutex lock;
    std::condition_variable freed;
    // Within the callers' bounds, and beyond them: memory the ledger holds
    // for a decoding is no room another decoding waits for.
    std::size_t held = 0;
    std::size_t heldBeyond = 0;
    std::size_t mostHeld = 0;
    std::size_t checkBytesAtMost = kCheckBytesAtMost;
};
