#pragma once

#include "imaging/AbortTester.h"
#include "imaging/Image.h"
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
    // Whether an image this tall is worked in bands, or whole: only where two
    // bands with their reach hold fewer rows than a copy of the image would.
    bool Cut(int height) const { return height > RowsHeld(); }
    // The rows it holds beside a cut image at most: two bands with their
    // reach (the one it works, and the one before it until the next has read
    // the rows it shares with it).
    int RowsHeld() const { return 2 * (rows + 2 * reach); }
};

// Sharpens `image` in place as UnsharpMask over a copy of the whole image
// would, with the same arguments, but holding only bands of its rows beside
// it where the image is tall: each band is copied with its reach of rows
// around it, blurred and sharpened there, and written back once the next
// band has read the rows around it. Pixels farther than the blur's reach from
// a cut blur alike on either side of it (GaussianBlurReach), so every pixel
// is sharpened as in the whole image, to within a last bit that rounding may
// now and then tip. Progress moves band by band; a cancel leaves as
// RenderAbortException with the image partly sharpened. Only the float
// instance exists.
template <class T>
void UnsharpMaskInBands(Image<T>& image, double sigma, double amount, double threshold,
                        bool brightnessOnly, AbortTester& tester, ProgressUpdateSink* sink,
                        double from, double to, int threads);

}  // namespace ZkImageUtils
