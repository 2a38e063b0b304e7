/*
 * Lays pictures out in a scratch file as vertical strips and reads rectangles back out of them. A
 * writer reserves its picture's whole range when it is made, gathers pushed rows in memory and
 * writes them a batch at a time, one write for each strip; the place it hands over at the end is
 * what a later read needs to find the pixels. A picture kept by rows is simply one strip of full
 * width.
 */
#include "platform/ScratchPictures.h"

#include <algorithm>
#include <cstring>

#include "platform/ScratchFile.h"

namespace platform {

namespace {

// Rows are written a few hundred kilobytes at a time.
constexpr std::size_t kBytesAtOnce = std::size_t{512} << 10;

// Rounds up, so a narrower last strip counts: 150 columns in strips of 64 make 3.
int StripCount(ScratchPictures::Place const& place) {
    return (place.width + place.stripWidth - 1) / place.stripWidth;
}

// The last strip gets what is left: of 150 columns, strip 2 has 150 - 128 = 22.
int StripWidth(ScratchPictures::Place const& place, int strip) {
    return std::min(place.stripWidth, place.width - strip * place.stripWidth);
}

// Where row y of a strip starts in the file.
qint64 StripRowAt(ScratchPictures::Place const& place, int strip, int y) {
    // Strips before this one are all full, so their size needs no special case; only the row step
    // uses the strip's own width. With 150 x 100 pixels of 4 bytes, strip 2 row 5 lies at 2 * 64 *
    // 100 * 4 + 5 * 22 * 4 = 51640 from the offset.
    qint64 const pixelBytes = place.pixelBytes;
    return place.offset + qint64{strip} * place.stripWidth * place.height * pixelBytes +
           qint64{y} * StripWidth(place, strip) * pixelBytes;
}

}  // namespace

ScratchPictures::ScratchPictures(QString const& folder)
    : own(std::make_unique<ScratchFile>(folder)), file(*own) {}

ScratchPictures::ScratchPictures(ScratchFile& file) : file(file) {}

ScratchPictures::Writer::Writer(ScratchPictures& pictures, int width, int height, int pixelBytes,
                                bool byColumns)
    : pictures(pictures) {
    place.width = width;
    place.height = height;
    place.pixelBytes = pixelBytes;
    place.stripWidth = byColumns ? std::min(kStripColumns, width) : width;
    rowBytes = std::size_t(width) * std::size_t(pixelBytes);
    place.offset = pictures.file.LayOut(qint64(rowBytes) * height);
    // At least one row, however wide, and no more than the picture has: rows of 4000 bytes go 131
    // at a time.
    rowsAtOnce = int(std::clamp<std::size_t>(kBytesAtOnce / std::max<std::size_t>(rowBytes, 1), 1,
                                             std::size_t(std::max(height, 1))));
    rows.resize(rowBytes * std::size_t(rowsAtOnce));
    opened = pictures.file.IsOpen();
}

bool ScratchPictures::Writer::Allocate(qint64 from, qint64 count) {
    return opened && pictures.file.Allocate(place.offset + from, count);
}

bool ScratchPictures::Writer::GiveBack() {
    return opened && pictures.file.Shrink(place.offset);
}

bool ScratchPictures::Writer::Push(unsigned char const* row) {
    std::copy_n(row, rowBytes, rows.data() + rowBytes * std::size_t(rowsHeld));
    // A row that is merely held answers true without touching the file; a failed write shows at
    // the push that fills the batch, or in Finish.
    return ++rowsHeld < rowsAtOnce || Flush();
}

bool ScratchPictures::Writer::Flush() {
    if (rowsHeld == 0) return opened;
    std::size_t const pixelBytes = std::size_t(place.pixelBytes);
    for (int s = 0; s < StripCount(place); ++s) {
        std::size_t const stripBytes = std::size_t(StripWidth(place, s)) * pixelBytes;
        unsigned char const* data = rows.data();
        // A strip as wide as the picture already lies contiguous in rows; a narrower one must
        // first be gathered from each held row.
        if (stripBytes != rowBytes) {
            strip.resize(stripBytes * std::size_t(rowsHeld));
            for (int r = 0; r < rowsHeld; ++r) {
                std::memcpy(strip.data() + stripBytes * std::size_t(r),
                            rows.data() + rowBytes * std::size_t(r) +
                                std::size_t(s) * std::size_t(place.stripWidth) * pixelBytes,
                            stripBytes);
            }
            data = strip.data();
        }
        if (!pictures.file.WriteAt(StripRowAt(place, s, rowsWritten),
                                   reinterpret_cast<char const*>(data),
                                   qint64(stripBytes) * rowsHeld)) {
            return false;
        }
    }
    // Moves on only after every strip is written, since rowsWritten places the batch in all of
    // them.
    rowsWritten += rowsHeld;
    rowsHeld = 0;
    return true;
}

bool ScratchPictures::Writer::Finish(Place& written) {
    bool const flushed = opened && Flush();
    rows = {};
    strip = {};
    // Filled in even on failure, so only the returned value tells whether the pixels are there.
    written = place;
    return flushed;
}

bool ScratchPictures::Read(Place const& place, int left, int top, int right, int bottom,
                           unsigned char* out, std::size_t stride) const {
    if (left >= right || top >= bottom) return true;
    // Beyond the picture lie other pictures' pixels, or the end of the file.
    if (left < 0 || top < 0 || right > place.width || bottom > place.height ||
        place.stripWidth <= 0) {
        return false;
    }
    if (!file.IsOpen()) return false;
    std::size_t const pixelBytes = std::size_t(place.pixelBytes);
    std::vector<unsigned char> strip;
    // right is exclusive: columns 60 to 130 touch strips 0 to 2, as 129 / 64 = 2.
    for (int s = left / place.stripWidth; s <= (right - 1) / place.stripWidth; ++s) {
        int const stripLeft = s * place.stripWidth;
        std::size_t const stripBytes = std::size_t(StripWidth(place, s)) * pixelBytes;
        // Whole rows of a strip laid out as asked are read where they go.
        if (stripLeft == left && StripWidth(place, s) == right - left && stride == stripBytes) {
            if (!file.ReadAt(StripRowAt(place, s, top), reinterpret_cast<char*>(out),
                             qint64(stripBytes) * (bottom - top))) {
                return false;
            }
            continue;
        }
        // Takes the strip's full width in one read, then copies the wanted columns out.
        strip.resize(stripBytes * std::size_t(bottom - top));
        if (!file.ReadAt(StripRowAt(place, s, top), reinterpret_cast<char*>(strip.data()),
                         qint64(strip.size()))) {
            return false;
        }
        // For columns 60 to 130, strip 1 gives 64 to 128, which land from column 4 of out.
        int const from = std::max(left, stripLeft);
        int const to = std::min(right, stripLeft + StripWidth(place, s));
        for (int y = top; y < bottom; ++y) {
            std::memcpy(out + stride * std::size_t(y - top) + std::size_t(from - left) * pixelBytes,
                        strip.data() + stripBytes * std::size_t(y - top) +
                            std::size_t(from - stripLeft) * pixelBytes,
                        std::size_t(to - from) * pixelBytes);
        }
    }
    return true;
}

}  // namespace platform
