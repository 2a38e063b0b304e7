#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "effects/layers/LayerPictureStore.h"
#include "effects/layers/MultipleLayers.h"

// The pictures the visible layers of some lists read (those not loaded yet),
// at the size they are drawn stretched over an area, known by their headers
// before any is decoded: each file once at each size however many layers of
// the lists name it. A render settles from them, before it decodes a picture,
// which it holds in memory and which go to its store, and plans its work
// with them as they will be held (Planned); Read then decodes them so.
class LayerPictureReading {
public:
    // Reads the headers (through the cache of layer pictures, which may hold
    // a picture already), side by side on up to `threads` threads.
    LayerPictureReading(std::vector<MultipleLayers*> const& lists, IntRect const& area,
                        int threads = 1);
    ~LayerPictureReading();
    LayerPictureReading(LayerPictureReading const&) = delete;
    LayerPictureReading& operator=(LayerPictureReading const&) = delete;

    // The pictures to decode: those the cache does not hold; and their
    // pixels, by their headers.
    int ToDecode() const;
    double PixelsToDecode() const;
    // Stores the `count` largest of those to decode and holds the others.
    void StoreLargest(int count);

    // The bytes in memory already of the pictures the lists' visible layers
    // draw: read before (loaded) or held by the cache.
    std::size_t HeldAlready() const;
    // The bytes the pictures to decode will hold in memory, and write to the
    // store, as they are split.
    std::size_t HeldBytes() const;
    qint64 StoredBytes() const;
    // The most that decoding one of them holds at the least beside its rows:
    // with what it holds whole kept aside where its decoder can and that
    // takes at most `asideRoom` bytes on disc beside what the store writes,
    // else in memory.
    std::size_t LeastToDecode(qint64 asideRoom) const;

    // While it lives, each layer to read stands for the picture it is to
    // hold, in memory or stored, as split (LayerPicture::plan: its bytes and
    // layout, drawing nothing), so that a plan of the work counts them as
    // the operations drawing them will hold them; then each has its own
    // again.
    class Planned {
    public:
        explicit Planned(LayerPictureReading const& reading);
        ~Planned();
        Planned(Planned const&) = delete;
        Planned& operator=(Planned const&) = delete;

    private:
        std::vector<std::pair<std::shared_ptr<SingleLayer>, std::shared_ptr<LayerPicture const>>>
            own;
    };

    // What the decodings of one Read hold at once beside their rows
    // (LayerPictureShape::BytesToDecode), within the bound it is given: a
    // render's own, part of what its block reserved in the process's ledger,
    // so that no other render's decodings take from it nor wait for it.
    class DecodingRoom {
    public:
        explicit DecodingRoom(std::size_t most) : most(most) {}
        DecodingRoom(DecodingRoom const&) = delete;
        DecodingRoom& operator=(DecodingRoom const&) = delete;

        // Room on the disc for what a decoding keeps aside, taken where the
        // disc has it (LayerPictureStore::PromiseAside); none where not.
        using DiscRoom = std::function<std::unique_ptr<LayerPictureStore::AsideRoom>()>;

        // What one decoding took, given back as it goes, with the room on
        // the disc its scratch file was promised.
        class Grant {
        public:
            Grant(DecodingRoom& room, std::size_t bytes,
                  std::unique_ptr<LayerPictureStore::AsideRoom> disc)
                : room(&room), bytes(bytes), disc(std::move(disc)) {}
            Grant(Grant&& other) noexcept
                : room(std::exchange(other.room, nullptr)),
                  bytes(other.bytes),
                  disc(std::move(other.disc)) {}
            Grant(Grant const&) = delete;
            Grant& operator=(Grant const&) = delete;
            ~Grant();
            // The scratch file the decoder keeps what it holds whole in;
            // none where it holds it in memory.
            platform::ScratchFile* Aside() const { return disc ? &disc->File() : nullptr; }

        private:
            DecodingRoom* room;
            std::size_t const bytes;
            std::unique_ptr<LayerPictureStore::AsideRoom> disc;
        };

        // Lets a decoding in that holds `inMemory` bytes, or `aside` bytes
        // with what it holds whole kept aside in a scratch file (none where
        // it cannot keep it aside): in memory where that fits beside what the
        // others hold; else kept aside, rather than waiting, where it can and
        // `disc`, where given, has the room for its file (asked only then,
        // with the room let go, so that a stalled folder holds up no other
        // decoding); else once it fits. A need beyond the bound alone (which
        // a render's plan never gives) waits until no other decoding holds
        // anything. A wait hears `waiting` within a short while, and ends
        // with what it throws (a render's cancel), nothing held.
        Grant Admit(std::size_t inMemory, std::optional<std::size_t> aside,
                    DiscRoom const& disc = {}, std::function<void()> const& waiting = {});

    private:
        bool Fits(std::size_t need) const { return need == 0 || held + need <= most; }

        std::size_t const most;
        std::mutex lock;
        std::condition_variable freed;
        std::size_t held = 0;
    };

    // Decodes them as split (see ReadLayerPictures), side by side on up to
    // `threads` threads as far as a DecodingRoom lets them in within what
    // `room` gives their decoding (outside a render, what the full checks
    // are given: LayerPictureChecksBytesAtMost), and gives every layer its
    // picture. In a render (`room`), those split to be stored are
    // decoded into its store, and a picture found or known damaged (unless
    // the user chose to go on without it: GoingOnWithout), whose file was
    // written while it was read, or that is no picture where it was one when
    // last read, ends it (RenderFailure naming it); elsewhere its layers are
    // left a placeholder. A picture found damaged is then known so, while
    // its file is unchanged.
    void Read(std::function<void(double pixels)> const& rowsDecoded, int threads,
              LayerPictureRoom const* room);

private:
    struct Pictures;
    std::unique_ptr<Pictures> pictures;
};
