#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "platform/DiscRoom.h"
#include "platform/ScratchFile.h"
#include "platform/ScratchPictures.h"

// The layer pictures of one render that do not fit in the memory it holds
// pictures in, written once, as they are decoded, into files of the
// render's own in the user's cache folder (platform::ScratchPictures), one a
// picture so that pictures decoded side by side are written side by side,
// and read back a band at a time by every pass over every piece. The files
// have no name on disc and go with the pictures, whether the render ends,
// fails or is cancelled. A picture a layer turns is read by columns. Every
// method may be called from any thread; a failure to write or read a file
// throws RenderFailure with words naming the folder.
//
// The stores never fill their disc: before a picture is written, what it
// takes is held to the room its folder's disc has in the program's disc
// budget (RoomOnDisc, DiscBudget), and a
// picture past it is refused (RenderFailure, words naming the disc) with
// nothing of it written. What decoders keep aside in scratch files in the
// folder (LayerPictureRows::aside) is promised its room the same way
// (PromiseAside), so that all the program writes there keeps within it.
// What is promised or planned is taken on the disc at once
// (ScratchFile::Allocate; a scratch file's in the file its decoder then
// writes), so that another program reading the disc sees it gone, and the
// disc is read again after: a taking that crossed the room meanwhile goes
// back, as does a promise the disc cannot take, refused as past its room.
class LayerPictureStore {
public:
    // How a store reads its disc: the system's reading unless a test gives
    // its own.
    using DiscReader = std::function<std::optional<platform::DiscReading>(QString const& folder)>;

    // Where a picture lies, and its pixels' bounds and layout.
    struct Place {
        std::shared_ptr<platform::ScratchPictures const> file;
        platform::ScratchPictures::Place at;
        IntRect bounds;
        PixelOrganization layout;
    };

    // In `folder`, the user's cache folder for the program by default; a
    // file is made with each picture.
    LayerPictureStore();
    explicit LayerPictureStore(QString folder, DiscReader readDisc = &platform::ReadDisc);
    ~LayerPictureStore();
    LayerPictureStore(LayerPictureStore const&) = delete;
    LayerPictureStore& operator=(LayerPictureStore const&) = delete;

    // The user's cache folder for the program, where stores are made.
    static QString DefaultFolder();
    // Where this one is made.
    QString const& Folder() const { return folder; }

    // Writes one picture's rows as they come; refuses the picture where its
    // disc has no room for it.
    class Writer {
    public:
        Writer(LayerPictureStore& store, IntRect const& bounds, PixelOrganization const& layout,
               bool byColumns);
        Writer(Writer const&) = delete;
        Writer& operator=(Writer const&) = delete;
        // The next row: the bounds' width of pixels.
        void Push(unsigned char const* row);
        // Writes the rows still held; where the picture lies.
        Place Finish();

    private:
        LayerPictureStore& store;
        IntRect bounds;
        PixelOrganization layout;
        std::shared_ptr<platform::ScratchPictures> file;
        platform::ScratchPictures::Writer writer;
    };

    // Room on the disc promised to a decoder's scratch file, taken in that
    // file, counted with the stores' pictures until it goes, with the file,
    // when the decoding ends.
    class AsideRoom {
    public:
        ~AsideRoom();
        AsideRoom(AsideRoom const&) = delete;
        AsideRoom& operator=(AsideRoom const&) = delete;

        // The file that holds the room, for the decoder to keep what it
        // holds whole in (LayerPictureRows::aside): what it writes within
        // the room needs none beside it.
        platform::ScratchFile& File() const { return *file; }

    private:
        friend class LayerPictureStore;
        AsideRoom(QString const& folder, qint64 bytes);

        qint64 const bytes;
        std::unique_ptr<platform::ScratchFile> file;
        // Whether the stores' count holds it yet.
        bool counted = false;
    };
    // Promises a scratch file of `file` bytes its room; none where the disc
    // has not that room beside what the stores and other scratch files hold,
    // or no such file can be made in the folder.
    std::unique_ptr<AsideRoom> PromiseAside(qint64 file) const;
    // Promises it, waiting while other scratch files that hold the room
    // go; where none is left to go, refuses it with words naming the disc
    // (RenderFailure), as it does a file that cannot be made, with the
    // system's words. The wait hears `waiting` within a short while, and
    // ends with what it throws (a render's cancel).
    std::unique_ptr<AsideRoom> PromiseAsideOrWait(qint64 file,
                                                  std::function<void()> const& waiting = {}) const;

    // The room on the disc a render's plan counted on for the pictures it
    // stores, kept for it from before it decodes any, so that scratch files
    // and other renders leave it: each picture it stores draws on it, and
    // what is left goes with it. Refused at once (RenderFailure, words
    // naming the disc) where the disc has not that room now.
    class Plan {
    public:
        Plan(LayerPictureStore& store, qint64 bytes);
        ~Plan();
        Plan(Plan const&) = delete;
        Plan& operator=(Plan const&) = delete;

        // The file that holds a plan's room (of more than no bytes) on the
        // disc, for a caller that writes what it planned there itself (a
        // stored working image's planes) rather than store pictures: what
        // it writes within the room needs none beside it.
        platform::ScratchFile& File() const { return *store->plannedOnDisc; }

    private:
        LayerPictureStore* const store;
    };

    // The picture's pixels over rect, within its bounds.
    Image<unsigned char> Read(Place const& place, IntRect const& rect) const;
    // The bytes of the pictures it was given, written or being written.
    qint64 Bytes() const { return bytes.load(); }
    // The bytes it may still write on its folder's disc, within the room the
    // stores leave the system and the user (DiscBudget::RoomWithin), less what the
    // program's stores hold already and what renders planned to store;
    // none where that is not known.
    std::optional<qint64> RoomOnDisc() const;
    // The same, below 0 where what the stores hold passes the room (another
    // program took the disc's room since its reading).
    std::optional<qint64> RoomLeftOnDisc() const;
    // Why no file can be made in its folder now, in the system's words;
    // empty where one can.
    QString CannotWrite() const;

private:
    [[noreturn]] void Fail(platform::ScratchPictures const& file) const;
    // Promises a picture of `picture` bytes its room on the disc, taken in
    // its file, or refuses it.
    void Promise(qint64 picture, platform::ScratchPictures::Writer& writer,
                 platform::ScratchPictures const& file);
    // Counts `picture` bytes where the disc has their room, the promising
    // lock held; the room it has where not. Bytes of it `kept` for it by a
    // plan need no room beyond that.
    std::optional<qint64> PromiseHeld(qint64 picture, qint64 kept = 0) const;
    // Takes `size` bytes on the disc for what its render planned, the
    // promising lock held.
    bool KeepOnDisc(qint64 size);
    // Whether the disc, read again after a taking, still has the room for
    // what the stores hold: another program may have taken it between the
    // reading and the taking.
    bool RoomHeldOnDisc() const;
    // How a scratch file's room was taken: past the room where the disc has
    // not the room (by its reading, or as it took it); untaken where its
    // file could not take it for another reason.
    enum class AsideTaking { kTaken, kPastTheRoom, kUntaken };
    // Takes a scratch file's room, the promising lock held: counted, taken
    // in its file, and kept where the disc read again still has it.
    AsideTaking TakeAside(AsideRoom& aside) const;
    [[noreturn]] void RefuseOnDisc(qint64 picture, qint64 room) const;
    // Refuses `bytes` the disc could not take, with the system's `reason`.
    [[noreturn]] void RefuseUntaken(qint64 bytes, bool discFull, QString const& reason) const;

    QString const folder;
    DiscReader const readDisc;
    std::atomic<qint64> bytes{0};
    // What its render planned to store and has not promised yet, and the
    // file that takes it on the disc, and its size (under the promising
    // lock).
    qint64 planned = 0;
    std::unique_ptr<platform::ScratchFile> plannedOnDisc;
    qint64 keptOnDisc = 0;
};
