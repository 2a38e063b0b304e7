#pragma once

#include "imaging/AbortTester.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/Progress.h"
#include "imaging/ZkResult.h"

namespace ZkImageUtils {

// Sharpens by the unsharp mask. `result` must hold the same pixels as `source`
// on entry (same layout; rect inside both): it is blurred in place over its
// whole bounds, then every pixel inside rect becomes the source plus `amount`
// times its difference from the blur, a difference being applied fully well
// above `threshold`, not at all well below it and blended smoothly in between
// (half at the threshold). brightnessOnly sharpens the brightness of the
// colour space and scales the colour channels by it. Pixels outside rect keep
// the blurred values. The blur takes the first half of the progress range;
// its cancel leaves as RenderAbortException. With threads above 1 the blur
// and the rows spread over up to that many threads, with the same result;
// the rows then report their half when they are all done, and tester must
// answer from any thread. Only the float instance exists.
template <class T>
ZkResult UnsharpMask(Image<T> const& source, Image<T>& result, IntRect const& rect, double sigma,
                     double amount, double threshold, bool brightnessOnly, AbortTester& tester,
                     ProgressUpdateSink* sink, double from, double to, int threads = 1);

// The second half of UnsharpMask: every pixel of rect in `result`, which
// holds the blur there, becomes the source's sharpened against it.
template <class T>
void UnsharpMix(Image<T> const& source, Image<T>& result, IntRect const& rect, double amount,
                double threshold, bool brightnessOnly);

}  // namespace ZkImageUtils
