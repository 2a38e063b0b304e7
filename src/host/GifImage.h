#pragma once

#include <QRgb>
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

#include "platform/ForwardReader.h"

struct GifFileType;

namespace platform {
class RegularFile;
}

// A GIF file as giflib reads it, a piece at a time through a ForwardReader
// (never whole), from where `offset` says; no reading (gif null) for a file
// giflib does not take. Memory short is thrown (std::bad_alloc).
class GifReading {
public:
    explicit GifReading(platform::RegularFile const& file);
    ~GifReading();
    GifReading(GifReading const&) = delete;
    GifReading& operator=(GifReading const&) = delete;

    platform::ForwardReader bytes;
    qint64 offset = 0;
    GifFileType* gif = nullptr;
};

// Where a line of an image goes on the screen: its row, and how many rows
// below it take a copy of it until lines of their own come.
struct GifLinePlace {
    int row = 0;
    int copies = 0;
};

// A GIF's first image as Qt's reader draws it on the file's screen.
struct GifImage {
    int screenWidth = 0;
    int screenHeight = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    // The transparent index a graphic control extension before the image
    // names, else -1.
    int transparent = -1;
    // Each index's colour as Qt gives it, alpha 0 for transparent.
    std::array<QRgb, 256> colours{};
    // What the screen shows where no line of the image goes.
    QRgb fill = 0;
    // The image's columns that show, from its left on.
    int shownWidth = 0;
    // Where the lines that show go, first to last: lines past them are
    // never decoded.
    std::vector<GifLinePlace> places;
    // Where the image's data (its sub-blocks) starts.
    qint64 dataStart = 0;

    qint64 DecodedPixels() const { return qint64(places.size()) * width; }
};

// The first image of the file `reading` reads, giflib left at the start of
// its data; none where there is no image, or what comes before its data is
// damaged (a graphic control extension too short to name a transparent
// index among it).
std::optional<GifImage> ReadGifImage(GifReading& reading);
