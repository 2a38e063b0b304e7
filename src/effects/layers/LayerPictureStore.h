#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <optional>

#include "imaging/Image.h"
#include "imaging/IntRect.h"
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
class LayerPictureStore {
public:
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
    explicit LayerPictureStore(QString folder);

    // The user's cache folder for the program, where stores are made.
    static QString DefaultFolder();
    // Where this one is made.
    QString const& Folder() const { return folder; }

    // Writes one picture's rows as they come.
    class Writer {
    public:
        Writer(LayerPictureStore& store, IntRect const& bounds, PixelOrganization const& layout,
               bool byColumns);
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

    // The picture's pixels over rect, within its bounds.
    Image<unsigned char> Read(Place const& place, IntRect const& rect) const;
    // The bytes written so far.
    qint64 Bytes() const { return bytes.load(); }
    // The bytes it may still write on its folder's disc, within the room it
    // leaves the system and the user; none where that is not known.
    std::optional<qint64> RoomOnDisc() const;
    // Why no file can be made in its folder now, in the system's words;
    // empty where one can.
    QString CannotWrite() const;

private:
    [[noreturn]] void Fail(platform::ScratchPictures const& file) const;

    QString const folder;
    std::atomic<qint64> bytes{0};
};
