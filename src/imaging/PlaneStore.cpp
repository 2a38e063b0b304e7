/*
 * Keeps a set of equally sized float planes, each either as an image in memory or in a scratch
 * file, and copies rectangles between them and one channel of a caller's image. Reads and writes
 * both go through Transfer, which copies rows for a plane in memory and otherwise lets EachPiece
 * split the rectangle along the file's vertical strips. The vectors held and inFile describe the
 * same planes and must stay in step: a plane has either an image or a place in the file.
 */
#include "imaging/PlaneStore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/ScratchFile.h"

namespace {

// Samples gathered into a line before they are written, or read into one
// before they are spread, at most: a line on the stack, at least as wide as
// a strip.
constexpr int kGatherSamples = 8192;
// Rows of an image read or written in one call at most.
constexpr int kRowsAtOnce = 256;

// One sample of an image's pixels over a rectangle: the first at `origin`,
// the next `pixelStep` floats on along a row, the next row `rowStep` on.
// Written to only when the store is read.
struct Samples {
    float* origin;
    std::ptrdiff_t rowStep;
    int pixelStep;

    float* Row(int y) const { return origin + y * rowStep; }
};

Samples SamplesOf(Image<float> const& image, IntRect const& rect, int sample) {
    // The const_cast lets one type serve both directions; a Write's image is only read through it.
    // The offset by sample picks the channel, and pixelStep then skips the others.
    return {const_cast<float*>(image.At(rect.left, rect.top)) + sample, image.rowStep,
            image.pixelStep};
}

// count samples from `samples`, step apart, to or from the line.
void Copy(bool reading, float* samples, int step, float* line, std::size_t count) {
    // Reading goes from the line to the samples, writing the other way. For a plane in memory, the
    // plane's own row takes the part of the line.
    if (step == 1) {
        if (reading) {
            std::memcpy(samples, line, count * sizeof(float));
        } else {
            std::memcpy(line, samples, count * sizeof(float));
        }
    } else if (reading) {
        for (std::size_t i = 0; i < count; ++i) samples[i * step] = line[i];
    } else {
        for (std::size_t i = 0; i < count; ++i) line[i] = samples[i * step];
    }
}

}  // namespace

PlaneStore::PlaneStore(IntRect const& bounds, std::vector<bool> const& inMemory,
                       platform::ScratchFile* file, int stripColumns)
    : bounds(bounds),
      planes(static_cast<int>(inMemory.size())),
      stripColumns(std::clamp(stripColumns, 1, kGatherSamples)),
      file(file) {
    int files = 0;
    for (bool memory : inMemory) {
        held.push_back(
            memory ? std::make_unique<Image<float>>(PixelOrganization::SingleChannel(), bounds)
                   : nullptr);
        // Only planes in the file are numbered, without gaps, so the file holds no room for the
        // others: in memory, file, file gives -1, 0, 1.
        inFile.push_back(memory ? -1 : files++);
    }
    // A store wholly in memory needs no file. Otherwise the file is kept as a bare pointer and
    // must outlive the reads and writes.
    if (files > 0 && !file) throw std::logic_error("A plane store's planes had no file.");
    if (files > 0 && !file->IsOpen()) file->Throw();
}

std::size_t PlaneStore::PlaneBytes(IntRect const& bounds) {
    if (bounds.IsEmpty()) return 0;
    // Widened before multiplying, as the sides of a large plane can have a product beyond int.
    return static_cast<std::size_t>(bounds.Width()) * static_cast<std::size_t>(bounds.Height()) *
           sizeof(float);
}

template <class Piece>
void PlaneStore::EachPiece(int plane, IntRect const& rect, Piece const& piece) const {
    // The file holds plane after plane, each as strips of full height, and each strip row by row.
    // With bounds 1000 wide and 600 high from 0, 0 and strips of 256, a rect over columns 300 to
    // 600 from row 10 starts at the strip at 256. Its first part covers columns 300 to 512 and
    // begins at sample 256 * 600 + 10 * 256 + 44 = 156204 of the plane.
    long long const height = bounds.Height();
    long long const planeStart = static_cast<long long>(inFile[plane]) * bounds.Width() * height;
    int const first = (rect.left - bounds.left) / stripColumns * stripColumns + bounds.left;
    for (int left = first; left < rect.right; left += stripColumns) {
        // The last strip may be narrower (232 columns in a width of 1000), and its rows are packed
        // at that width.
        int const width = std::min(bounds.right - left, stripColumns);
        IntRect const part(std::max(left, rect.left), rect.top, std::min(left + width, rect.right),
                           rect.bottom);
        // The strips before are whole.
        long long const start = planeStart + (left - bounds.left) * height;
        long long const at = start + (rect.top - bounds.top) * width + (part.left - left);
        piece(part, width, at * static_cast<long long>(sizeof(float)));
    }
}

void PlaneStore::Transfer(bool reading, int plane, IntRect const& rect, Image<float> const& image,
                          int sample) const {
    if (rect.IsEmpty()) return;
    Samples const samples = SamplesOf(image, rect, sample);
    int const step = samples.pixelStep;
    if (held[plane]) {
        Image<float>& kept = *held[plane];
        std::size_t const width = static_cast<std::size_t>(rect.Width());
        for (int y = 0; y < rect.Height(); ++y) {
            Copy(reading, samples.Row(y), step, kept.At(rect.left, rect.top + y), width);
        }
        return;
    }
    int const rows = rect.Height();
    EachPiece(plane, rect, [&](IntRect const& part, int stripWidth, long long offset) {
        Samples const piece{samples.origin + std::ptrdiff_t{part.left - rect.left} * step,
                            samples.rowStep, step};
        int const width = part.Width();
        std::size_t const rowBytes = static_cast<std::size_t>(width) * sizeof(float);
        // Rows of a part as wide as its strip lie one after another in the
        // file: as many as the image holds side by side, or as a line
        // takes, go in one call.
        bool const whole = width == stripWidth;
        // A part narrower than its strip has gaps between its rows in the file, so it goes row by
        // row.
        int chunk = 1;
        if (whole && step == 1) {
            chunk = piece.rowStep == width ? rows : kRowsAtOnce;
        } else if (whole) {
            // At least 1, as no strip is wider than the line; a strip of 256 columns gives 32
            // rows.
            chunk = kGatherSamples / width;
        }
        float line[kGatherSamples];
        for (int y = 0; y < rows; y += chunk) {
            int const count = std::min(chunk, rows - y);
            // Rows in the file are stripWidth apart, even where the part covers fewer columns.
            long long const at = offset + static_cast<long long>(y) * stripWidth *
                                              static_cast<long long>(sizeof(float));
            qint64 const bytes = static_cast<qint64>(rowBytes) * count;
            bool done = false;
            if (step != 1) {
                if (!reading) {
                    for (int r = 0; r < count; ++r) {
                        Copy(false, piece.Row(y + r), step, line + std::size_t(r) * width, width);
                    }
                }
                char* const data = reinterpret_cast<char*>(line);
                done = reading ? file->ReadAt(at, data, bytes) : file->WriteAt(at, data, bytes);
                // Samples are spread only after a successful read, so a failed one leaves these
                // rows of the image as they were.
                if (done && reading) {
                    for (int r = 0; r < count; ++r) {
                        Copy(true, piece.Row(y + r), step, line + std::size_t(r) * width, width);
                    }
                }
            } else if (count == 1 || piece.rowStep == width) {
                char* const data = reinterpret_cast<char*>(piece.Row(y));
                done = reading ? file->ReadAt(at, data, bytes) : file->WriteAt(at, data, bytes);
            } else {
                // Reached only for whole strips whose image rows lie apart, where chunk is
                // kRowsAtOnce, so count never exceeds the array. One call moves the rows without
                // gathering them first.
                iovec parts[kRowsAtOnce];
                for (int r = 0; r < count; ++r) parts[r] = {piece.Row(y + r), rowBytes};
                std::span<iovec> const all(parts, static_cast<std::size_t>(count));
                done = reading ? file->ReadAt(at, all) : file->WriteAt(at, all);
            }
            if (!done) file->Throw();
        }
    });
}

void PlaneStore::Read(int plane, IntRect const& rect, Image<float>& image, int sample) const {
    Transfer(true, plane, rect, image, sample);
}

void PlaneStore::Write(int plane, IntRect const& rect, Image<float> const& image, int sample) {
    Transfer(false, plane, rect, image, sample);
}

// Channel i belongs to plane first + i, alpha included: three channels with first = 3 use planes
// 3, 4 and 5, which must all exist.
void PlaneStore::ReadPixels(int first, IntRect const& rect, Image<float>& image) const {
    for (int i = 0; i < image.organization.totalChannels; ++i) Read(first + i, rect, image, i);
}

void PlaneStore::WritePixels(int first, IntRect const& rect, Image<float> const& image) {
    for (int i = 0; i < image.organization.totalChannels; ++i) Write(first + i, rect, image, i);
}

// Exchanges where the planes are kept without moving a sample, so a plane in memory can trade
// places with one in the file. Both vectors must change together, or a plane without an image
// would look up the wrong place in the file.
void PlaneStore::Swap(int a, int b) {
    std::swap(held[a], held[b]);
    std::swap(inFile[a], inFile[b]);
}
