#pragma once

#include <cstddef>

#include "imaging/AbortTester.h"
#include "imaging/Image.h"
#include "imaging/PlaneStore.h"
#include "imaging/Progress.h"

namespace ZkImageUtils {

// How UnsharpMaskInBands cuts an image: bands of `rows` rows, each blurred
// with `reach` rows around it, as far as the blur carries a change.
struct UnsharpBands {
    int rows = 0;
    int reach = 0;

    // The bands of a blur of this sigma: tall enough against the reach that
    // blurring the rows around each band again costs little.
    static UnsharpBands For(double sigma);
    // Whether an image this tall is worked in bands, or whole: only where it
    // is taller than two bands with their reach. Where the bands fall moves
    // the last bit of a few samples (see UnsharpMaskInBands): pictures keep
    // their bands.
    int WholeRowsAtMost() const { return 2 * (rows + 2 * reach); }
    bool Cut(int height) const { return height > WholeRowsAtMost(); }
    // The rows it holds beside a cut image at most: the band it works with
    // its reach around it, and the reach of rows above the next band as they
    // were before this band is written back; the direct kernel's scratch
    // (a reach of 2) adds its two rows each side of the band.
    int RowsHeld() const { return rows + 4 * reach; }
};

// Sharpens `image` in place as UnsharpMask over a copy of the whole image
// would, with the same arguments, but holding only a band of its rows beside
// it where the image is tall: each band is copied with its reach of rows
// around it, blurred and sharpened there, and written back, the reach of rows
// the next band reads above it kept as they were. Pixels farther than the
// blur's reach from a cut blur alike on either side of it (GaussianBlurReach)
// but for the rounding of the blur's double-precision sums, which start at
// the band's edges: a float sample may differ from the whole image's by a few
// of its last bits (up to 3.6e-7 measured at a sharpen radius of 100 on a
// 24-megapixel photo), which moves a 16-bit sample by one step now and then
// and has not moved an 8-bit one. Progress moves band by band; a cancel
// leaves as RenderAbortException with the image partly sharpened. Only the
// float instance exists.
template <class T>
void UnsharpMaskInBands(Image<T>& image, double sigma, double amount, double threshold,
                        bool brightnessOnly, AbortTester& tester, ProgressUpdateSink* sink,
                        double from, double to, int threads);

// The same on an image held in `store`, sample i of its pixels (of `layout`)
// in plane i, planes from `scratch` on (one a sample) taking the blur: the
// same bands, each blurred over its rows and their reach as a band held in
// memory is, so that every sample comes out as UnsharpMaskInBands gives it,
// to the last bit. Beside the store it holds what each thread works (a band
// of rows or a strip of columns) and the results of the rows the next band
// reads above it, until that band has read them as they were. Where the blur
// is the direct kernel, each band of `bands` is blurred with the rows the
// kernel reads around it and sharpened into the scratch planes, which then
// take the image's planes' place (PlaneStore::Swap).
void UnsharpMaskStored(PlaneStore& store, PixelOrganization const& layout, int scratch,
                       double sigma, double amount, double threshold, bool brightnessOnly,
                       AbortTester& tester, ProgressUpdateSink* sink, double from, double to,
                       int threads, StoreBands const& bands);
// What it holds beside a store over `image` at most.
std::size_t UnsharpMaskStoredBytes(IntRect const& image, PixelOrganization const& layout,
                                   double sigma, int threads, StoreBands const& bands);

}  // namespace ZkImageUtils
