#pragma once

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ScratchFile.h"

namespace platform {

// Pictures that do not fit in memory, written into one scratch file (see
// ScratchFile) a row at a time as they are made, and read back by any
// rectangle. A picture read by rows lies in the file row after row; one read
// by columns lies in strips of a few columns, each strip's rows one after
// the other, so that a few columns of every row are one read. Pictures are
// written side by side from any threads, each by its own writer, into the
// file made with the object, or one given it, after what was laid out there
// before (ScratchFile::LayOut).
class ScratchPictures {
public:
    // Where a picture lies: width x height pixels of pixelBytes, in strips
    // of stripWidth columns (the last narrower).
    struct Place {
        qint64 offset = 0;
        int width = 0;
        int height = 0;
        int pixelBytes = 0;
        int stripWidth = 0;
    };

    // The columns of a strip of a picture read by columns.
    static constexpr int kStripColumns = 64;

    explicit ScratchPictures(QString const& folder);
    // In `file`, which outlives it.
    explicit ScratchPictures(ScratchFile& file);
    ScratchPictures(ScratchPictures const&) = delete;
    ScratchPictures& operator=(ScratchPictures const&) = delete;

    // The system's words for the last failure, and whether it was the disc
    // out of room.
    QString ErrorText() const { return file.ErrorText(); }
    bool DiscFull() const { return file.DiscFull(); }
    // Throws ScratchFileFailure for the last failure.
    [[noreturn]] void Throw() const { file.Throw(); }

    // Writes one picture's rows as they come, a few hundred kilobytes at a
    // time. Every call answers false when the file cannot be made or
    // written.
    class Writer {
    public:
        Writer(ScratchPictures& pictures, int width, int height, int pixelBytes, bool byColumns);
        bool Opened() const { return opened; }
        // Takes the disc's room for `count` of the picture's bytes from its
        // `from`th (ScratchFile::Allocate).
        bool Allocate(qint64 from, qint64 count);
        // Gives the picture's room on the disc back, cutting the file where
        // the picture starts: for the file's last picture, none of it written.
        bool GiveBack();
        // The next row: width pixels.
        bool Push(unsigned char const* row);
        // Writes the rows still held; where the picture lies.
        bool Finish(Place& place);

    private:
        bool Flush();

        ScratchPictures& pictures;
        Place place;
        bool opened = false;
        std::size_t rowBytes = 0;
        int rowsAtOnce = 1;
        int rowsWritten = 0;
        int rowsHeld = 0;
        std::vector<unsigned char> rows;
        std::vector<unsigned char> strip;
    };

    // The pixels of the picture's columns left..right and rows top..bottom
    // into out, `stride` bytes a row; false when reading fails or they are
    // not all the picture's.
    bool Read(Place const& place, int left, int top, int right, int bottom, unsigned char* out,
              std::size_t stride) const;

private:
    std::unique_ptr<ScratchFile> const own;
    ScratchFile& file;
};

}  // namespace platform
