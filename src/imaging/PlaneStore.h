#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "imaging/Image.h"
#include "imaging/IntRect.h"

namespace platform {
class ScratchFile;
}

// How the passes over a PlaneStore cut it: bands of `rows` rows, strips of
// `columns` columns, each on a thread of its own.
struct StoreBands {
    int rows = 32;
    int columns = 256;
};

// Float planes over one rectangle for an image too large to hold whole: those
// asked for held in memory, the others one after another from the start of a
// file the caller gives (its room on the disc taken by the caller, so that
// the planes need no room beside it). Each is read and written a rectangle at
// a time, into and from one sample of an image's pixels, from any thread
// (rectangles written side by side must not overlap). A file that cannot
// be made or written throws platform::ScratchFileFailure.
//
// On the disc a plane lies in strips of `stripColumns` columns (at most
// 8192), each strip's rows one after another: a strip of the passes' width
// is one read or write, and a band of rows one for each strip, where rows of
// a plane laid row after row would take one each down a strip.
class PlaneStore {
public:
    // inMemory[p]: whether plane p is held in memory; `file` holds the
    // others (none needed where every plane is held in memory).
    PlaneStore(IntRect const& bounds, std::vector<bool> const& inMemory,
               platform::ScratchFile* file, int stripColumns = StoreBands().columns);
    PlaneStore(PlaneStore const&) = delete;
    PlaneStore& operator=(PlaneStore const&) = delete;

    IntRect const& Bounds() const { return bounds; }
    int Planes() const { return planes; }
    // The bytes one plane over these bounds takes, in memory or on disc.
    static std::size_t PlaneBytes(IntRect const& bounds);
    // Plane `plane` over rect into sample `sample` of image's pixels there.
    void Read(int plane, IntRect const& rect, Image<float>& image, int sample) const;
    // The same back from image into the plane.
    void Write(int plane, IntRect const& rect, Image<float> const& image, int sample);
    // Every sample of image's pixels over rect, sample i from plane first + i.
    void ReadPixels(int first, IntRect const& rect, Image<float>& image) const;
    void WritePixels(int first, IntRect const& rect, Image<float> const& image);
    // Planes a and b trade places: each is read and written by the other's
    // index from then on.
    void Swap(int a, int b);

private:
    // The rows of rect in the file, a piece for each strip it crosses:
    // piece(part, stripWidth, offset), part within one strip, its first
    // sample at offset in the file and each row stripWidth samples on.
    template <class Piece>
    void EachPiece(int plane, IntRect const& rect, Piece const& piece) const;
    // Plane `plane` over rect into sample `sample` of image's pixels there
    // (reading), or back; image is written to only when reading.
    void Transfer(bool reading, int plane, IntRect const& rect, Image<float> const& image,
                  int sample) const;

    IntRect const bounds;
    int const planes;
    int const stripColumns;
    // Each plane's image in memory, or none and its place in the file.
    std::vector<std::unique_ptr<Image<float>>> held;
    std::vector<int> inFile;
    platform::ScratchFile* const file;
};
