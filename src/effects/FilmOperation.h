#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "effects/DeclaredProgress.h"
#include "framework/RenderParameters.h"
#include "imaging/AbortTester.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/PlaneStore.h"
#include "imaging/Progress.h"

// The render an operation is prepared for: its rectangles, scale and seed.
// The same for every block and task of a render, so one prepared operation
// serves them all, whatever the layout of the images it is given.
struct OperationFrame {
    IntRect layerRect;
    IntRect selectionRect;
    IntRect documentRect;
    IntRect scaledLayerRect;
    double downscale = 1.0;
    int seed = 0;

    template <class T>
    static OperationFrame Of(RenderRecord<T> const& record) {
        return {record.layerRect,       record.selectionRect, record.documentRect,
                record.scaledLayerRect, record.downscale,     record.seed};
    }
};

// What the driver of a pipeline gives an operation each time it applies it.
struct OperationRun {
    OperationRun(AbortTester const& abort, std::function<ProgressRange(int part)> progress,
                 int threads = 1, IntRect const& block = IntRect())
        : abort(abort), threads(threads), block(block), progress(std::move(progress)) {}

    // Where part `part` of the progress `operation` declared reports
    // (DeclaredProgress). Reporting into a part it did not declare is a
    // fault in the operation, which throws std::logic_error in every build:
    // a look's render, a test's or a benchmark's, stops there.
    ProgressRange Progress(DeclaredProgress const& operation, int part) const;

    AbortTester const& abort;
    // The threads an operation that reads neighbours may spread its work over.
    int threads = 1;
    // The block the image serves: an operation that writes only the pixels
    // asked for (the resize) writes these.
    IntRect block;

private:
    std::function<ProgressRange(int part)> progress;
};

// One step of a film look on a float working image: a record prepared once
// per render from the look's parameters, applied to any image of the render
// that the driver cuts. Beside its pixel work it declares what a driver
// needs to cut, plan and report the work of a block: what it reads around
// what it writes, the working memory it takes, whether it may work a channel
// at a time, and the parts of its progress. It reads no parameters and no
// settings; cancel and progress come from the driver.
class FilmOperation : public DeclaredProgress {
public:
    // Whether the operation only brings samples into 0..1, so that it changes
    // nothing where they already lie there.
    enum class Clamps { kNothing, kColours, kEverySample };

    // What it holds beside the image it works on while it works: float
    // planes as large as that image (a channel's scratch is one, a copy of
    // every channel one a channel), reaching `border` pixels beyond it on
    // every side; float planes as wide as those, of at most `bandRows` rows
    // (bands of the image worked in turn) where the image is taller than
    // `wholeRowsAtMost` rows and as tall as it elsewhere, held after the
    // image planes, never with them; float planes as large as the region of it that it
    // writes (the resize's scaled copy); and 8-bit samples a pixel of that
    // image, in rows along either of its sides (a picture scaled over it,
    // turned or not). Each thread working the image holds the lines of the
    // widest recursive blur it runs on it, of `blurSigma` (0: none), and a
    // row of floats. The band planes lie `bandPlanesABuffer` side by side in
    // a buffer (an image of every channel); where the image is cut, each
    // such band is held as three buffers: its rows with `bandReach` rows
    // around them, and `bandReach` rows twice (those above it as they were,
    // those kept for the next band).
    struct Memory {
        int imagePlanes = 0;
        int border = 0;
        int bandPlanes = 0;
        int bandPlanesABuffer = 1;
        int bandRows = 0;
        int bandReach = 0;
        int wholeRowsAtMost = 0;
        int regionPlanes = 0;
        int imageBytes = 0;
        double blurSigma = 0.0;

        // The bytes for an image of these bounds of which it writes `region`,
        // each plane at the address space its buffer takes, and those each
        // thread working it holds.
        std::size_t Bytes(IntRect const& image, IntRect const& region) const;
        std::size_t ThreadBytes(IntRect const& image) const;
    };

    virtual ~FilmOperation() = default;

    // Works on the pixels of image's bounds in place (the resize writes the
    // run's block within them).
    virtual void Apply(Image<float>& image, OperationRun const& run) const = 0;

    // Whether applying it changes anything in images of this layout.
    virtual bool Acts(PixelOrganization const& layout) const = 0;
    // Whether it reads pixels around the ones it writes; only an operation
    // that changes anything does. Every other one works pixel by pixel: any
    // cut of an image gives the same, and it may work over its source.
    virtual bool ReadsNeighbours() const { return false; }
    // The pixels of its image it reads to write `region`: the region for an
    // operation that works pixel by pixel; empty when it reads none.
    virtual IntRect Reads(IntRect const& region) const { return region; }
    // How far around any region of the render's layer it reads at most, in
    // working pixels.
    virtual int Reach() const { return 0; }
    // What it holds beside an image of this layout (one channel for
    // ApplyChannel).
    virtual Memory WorkingMemory(PixelOrganization const&) const { return {}; }
    // What it holds for the whole render, beside every image it is given
    // (the pictures of picture layers), once it is ready to be applied: the
    // bytes of each thing it holds by its address, which another operation
    // may hold too.
    using Held = std::map<void const*, std::size_t>;
    virtual void AddHeld(Held&) const {}
    virtual Clamps Clamping() const { return Clamps::kNothing; }
    // Whether it works within each channel apart in images without alpha;
    // then ApplyChannel on a one-channel image holding one colour sample of
    // every pixel gives that sample of what Apply gives.
    virtual bool WorksByChannel() const { return false; }
    virtual void ApplyChannel(Image<float>& plane, OperationRun const& run) const;
    // Whether it makes a new picture of its image (the resize): what the
    // steps before it work on is what it reads for the block.
    virtual bool Resizes() const { return false; }
    // Whether it can write any rows of what it makes apart from its image,
    // which it then only reads (ApplyInto): a driver may then make its
    // result a few rows at a time as it finishes a block, and hold no copy
    // of it.
    virtual bool WritesApart() const { return false; }
    // Writes into `rows` (within the run's block and the image's bounds)
    // what Apply would write there, reading `image` as the steps before
    // left it; it reports no progress.
    virtual void ApplyInto(Image<float> const& image, Image<float>& rows,
                           OperationRun const& run) const;

    // Whether it can work an image of this layout held in a PlaneStore
    // (ApplyStored), a band of rows or a strip of columns at a time, and
    // give every sample as Apply gives it, to the last bit; the planes it
    // takes beside the image's there, and what it holds beside the store
    // for an image of these bounds at most (the bands and strips its
    // threads work, the filters' lines).
    virtual bool WorksStored(PixelOrganization const&) const { return false; }
    virtual int StoredScratchPlanes(PixelOrganization const&) const { return 0; }
    virtual std::size_t StoredBytes(IntRect const&, PixelOrganization const&, StoreBands const&,
                                    int threads) const;
    // Apply on the image whose sample i of every pixel lies in plane i of
    // `store`, planes from `scratch` on its own to use.
    virtual void ApplyStored(PlaneStore& store, PixelOrganization const& layout, int scratch,
                             StoreBands const& bands, OperationRun const& run) const;
};
