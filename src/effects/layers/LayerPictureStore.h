#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "imaging/Image.h"
#include "imaging/IntRect.h"

namespace platform {
class ScratchFile;
}

// The layer pictures of one render that do not fit in the memory it holds
// pictures in, written once, as they are decoded, into a file of the
// render's own in the user's cache folder, and read back a band at a time
// by every pass over every piece. The file has no name on disc and goes with
// the store, whether the render ends, fails or is cancelled. A picture read
// by rows lies in the file row after row; one a layer turns is read by
// columns, and lies in strips of a few columns, each strip's rows one after
// the other. Every method may be called from any thread; a failure to write
// or read the file throws RenderFailure with words naming the folder.
class LayerPictureStore {
public:
    // Where a picture lies in the file: its pixels over `bounds` in strips
    // of stripWidth columns (the last narrower).
    struct Place {
        qint64 offset = 0;
        IntRect bounds;
        PixelOrganization layout;
        int stripWidth = 0;
    };

    // The columns of a strip of a picture read by columns.
    static constexpr int kStripColumns = 64;

    // In `folder`, the user's cache folder for the program by default; the
    // file is made with the first picture.
    LayerPictureStore();
    explicit LayerPictureStore(QString folder);
    ~LayerPictureStore();
    LayerPictureStore(LayerPictureStore const&) = delete;
    LayerPictureStore& operator=(LayerPictureStore const&) = delete;

    // The user's cache folder for the program, where stores are made.
    static QString DefaultFolder();

    // Writes one picture's rows as they come, a few hundred kilobytes at a
    // time.
    class Writer {
    public:
        Writer(LayerPictureStore& store, IntRect const& bounds, PixelOrganization const& layout,
               bool byColumns);
        // The next row: the bounds' width of pixels.
        void Push(unsigned char const* row);
        // Writes the rows still held; where the picture lies.
        Place Finish();

    private:
        void Flush();

        LayerPictureStore& store;
        Place place;
        std::size_t rowBytes = 0;
        int rowsAtOnce = 1;
        int rowsWritten = 0;
        int rowsHeld = 0;
        std::vector<unsigned char> rows;
        std::vector<unsigned char> strip;
    };

    // The picture's pixels over rect, within its bounds.
    Image<unsigned char> Read(Place const& place, IntRect const& rect) const;
    // The bytes written so far.
    qint64 Bytes() const { return end.load(); }

private:
    platform::ScratchFile& File();
    [[noreturn]] void Fail() const;

    QString const folder;
    std::mutex opening;
    std::unique_ptr<platform::ScratchFile> file;
    std::atomic<qint64> end{0};
};
