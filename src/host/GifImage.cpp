#include "host/GifImage.h"

#include <gif_lib.h>

#include <algorithm>
#include <new>
#include <span>

#include "host/GifBlocks.h"

namespace {

// What Qt's reader gives an index past the colour table: white, transparent.
constexpr QRgb kPastTheTable = 0x00ffffff;

int ReadFromFile(GifFileType* gif, GifByteType* data, int count) {
    auto* reading = static_cast<GifReading*>(gif->UserData);
    qint64 const read = reading->bytes.Read(reading->offset, reinterpret_cast<char*>(data), count);
    reading->offset += read;
    return int(read);
}

// Qt's reader colours index i by the image's colour table, else the
// screen's, counting as many colours as the table's size tells even where
// the file has none (then all black): an index at that count or past it is
// white and transparent, but black for the count itself where there is no
// table.
std::array<QRgb, 256> ColoursOf(ColorMapObject const* table, int count, int transparent) {
    std::array<QRgb, 256> colours{};
    for (int i = 0; i < 256; ++i) {
        QRgb colour = kPastTheTable;
        if (!table && i <= count) {
            colour = 0;
        } else if (i < count) {
            GifColorType const& c = table->Colors[i];
            colour = qRgb(c.Red, c.Green, c.Blue);
        }
        colours[std::size_t(i)] = i == transparent ? colour & kPastTheTable : colour;
    }
    return colours;
}

// A pass of Qt's reader over an interlaced image: how many rows below a
// line take a copy of it at most, the step to the next line's row, and
// where the next pass starts from the image's top. Pass 0 takes every row.
struct Pass {
    int copies;
    int step;
    int next;
};
constexpr Pass kPasses[] = {{0, 1, 0}, {7, 8, 4}, {3, 8, 2}, {1, 4, 1}, {0, 2, 0}};

// Where Qt's reader puts the lines of an interlaced image whose rows from
// `top` to `bottom` show: in the four passes, over those rows alone, and an
// image of fewer than five of them as its reader steps through them (some
// rows twice, some never). Each line of the first three passes is copied to
// the rows below it that its pass will come back to.
std::vector<GifLinePlace> InterlacedPlaces(int top, int bottom, int lines) {
    std::vector<GifLinePlace> places;
    int y = top;
    int pass = 1;
    while (int(places.size()) < lines && y <= bottom) {
        Pass const& p = kPasses[pass];
        places.push_back({y, std::min(p.copies, bottom - y)});
        y += p.step;
        if (pass >= 1 && pass <= 3 && y > bottom) {
            y = top + p.next;
            ++pass;
            // Past an image of fewer than five rows, the second pass starts
            // where the third would, and past one of fewer than three, every
            // row is taken.
            if (pass == 2 && y > bottom) y = top + 2;
            if (pass == 2 && y > bottom) {
                pass = 0;
                y = top + 1;
            }
        }
    }
    return places;
}

// Where the image's lines that show go: none where no column shows.
std::vector<GifLinePlace> PlacesOf(GifImage const& image) {
    if (image.shownWidth <= 0 || image.top >= image.screenHeight) return {};
    int const bottom = std::min(image.top + image.height, image.screenHeight) - 1;
    if (image.interlaced) {
        std::vector<GifLinePlace> places = InterlacedPlaces(image.top, bottom, image.height);
        // A transparent image's lines are not copied.
        if (image.transparent >= 0) {
            for (GifLinePlace& place : places) place.copies = 0;
        }
        return places;
    }
    std::vector<GifLinePlace> places;
    for (int y = image.top; y <= bottom; ++y) places.push_back({y, 0});
    return places;
}

// The transparent index the graphic control extensions before the first
// image name, the last one holding; where that image's descriptor starts.
struct BeforeTheImage {
    int transparent = -1;
    qint64 at = 0;
};

std::optional<BeforeTheImage> WalkToTheImage(platform::ForwardReader& bytes, qint64 at) {
    BeforeTheImage before;
    for (;;) {
        // An extension's introducer, label and first sub-block's length,
        // read at once: a file of millions of empty extensions is walked
        // at the speed of its bytes.
        std::span<unsigned char const> const head = bytes.At(at, 3);
        if (!head.empty() && head[0] == 0x2C) break;
        // The trailer, or a block of no kind.
        if (head.size() < 3 || head[0] != 0x21) return std::nullopt;
        if (head[1] == 0xF9) {
            std::span<unsigned char const> const control = bytes.At(at + 2, 5);
            if (control.size() < 5 || control[0] < 4) return std::nullopt;
            before.transparent = (control[1] & 1) != 0 ? control[4] : -1;
        }
        std::optional<qint64> const after =
            head[2] == 0 ? std::optional(at + 3) : AfterGifSubBlocks(bytes, at + 2);
        if (!after) return std::nullopt;
        at = *after;
    }
    before.at = at;
    return before;
}

}  // namespace

GifReading::GifReading(platform::RegularFile const& file) : bytes(file) {
    int error = 0;
    gif = DGifOpen(this, ReadFromFile, &error);
    if (!gif && error == D_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
}

GifReading::~GifReading() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
}

std::optional<GifImage> ReadGifImage(GifReading& reading) {
    if (!reading.gif) return std::nullopt;
    std::span<unsigned char const> const screen = reading.bytes.At(6, 7);
    if (screen.size() < 7) return std::nullopt;
    int const screenWidth = screen[0] | screen[1] << 8;
    int const screenHeight = screen[2] | screen[3] << 8;
    int const flags = screen[4];
    int const background = screen[5];
    // DGifOpen has read the screen and its colour table.
    std::optional<BeforeTheImage> const before = WalkToTheImage(reading.bytes, reading.offset);
    if (!before) return std::nullopt;
    reading.offset = before->at + 1;
    if (DGifGetImageDesc(reading.gif) == GIF_ERROR) {
        if (reading.gif->Error == D_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
        return std::nullopt;
    }
    GifImageDesc const& desc = reading.gif->Image;
    // giflib decodes no image without pixels.
    if (desc.Width <= 0 || desc.Height <= 0) return std::nullopt;
    GifImage image;
    image.left = desc.Left;
    image.top = desc.Top;
    image.width = desc.Width;
    image.height = desc.Height;
    image.interlaced = desc.Interlace;
    image.transparent = before->transparent;
    image.screenWidth = screenWidth > 0 ? screenWidth : image.left + image.width;
    image.screenHeight = screenHeight > 0 ? screenHeight : image.top + image.height;
    ColorMapObject const* const table = desc.ColorMap ? desc.ColorMap : reading.gif->SColorMap;
    int const count = desc.ColorMap ? desc.ColorMap->ColorCount : 2 << (flags & 7);
    image.colours = ColoursOf(table, count, image.transparent);
    // Qt's reader fills the screen around an image smaller than it with the
    // transparent colour, else the background where the screen has a colour
    // table, both coloured by the image's table (one of the image's own it
    // takes before reading it, whatever memory held: here, as read).
    bool const smaller = image.left > 0 || image.top > 0 || image.width < image.screenWidth ||
                         image.height < image.screenHeight;
    if (smaller && image.transparent >= 0) {
        image.fill = image.colours[std::size_t(image.transparent)];
    } else if (smaller && (flags & 0x80) != 0) {
        image.fill = image.colours[std::size_t(background)];
    }
    image.shownWidth = image.left < image.screenWidth
                           ? std::min(image.left + image.width, image.screenWidth) - image.left
                           : 0;
    image.places = PlacesOf(image);
    image.dataStart = reading.offset;
    return image;
}
