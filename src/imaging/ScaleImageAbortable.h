#pragma once

#include "imaging/AbortTester.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"
#include "imaging/ZkResult.h"

// A resize of a whole image into the whole of another that reports progress
// and can be cancelled. A shrinking axis is reduced with a Gaussian window, a
// growing one sampled bilinearly (alpha-weighted); axes that change in
// different directions, or both shrink, go through an intermediate image.
// Positions map corner to corner: the first and last pixels of the two images
// correspond. Source and destination have the same layout and may lie
// anywhere. A null tester never cancels, a null sink hears nothing; progress
// runs from `from` to `to`. A cancel returns kZkAborted with the destination
// partly written. Re-entrant.
//
// Argument order is source first, unlike the resampling dispatcher.
// Instances exist for T = unsigned char, unsigned short and float.
namespace ZkImageUtils {

// kZkSuccess, kZkAborted, or kZkOutOfMemory when the intermediate image cannot
// be had; kZkFailed when an empty source would have to fill a destination.
template <class T>
ZkResult ScaleImage(Image<T> const& src, Image<T>& dst, AbortTester* tester,
                    ProgressUpdateSink* sink, double from, double to);

// Changes the width only (equal heights): copies, shrinks or stretches.
template <class T>
ZkResult ScaleImageHorizontal(Image<T> const& src, Image<T>& dst, AbortTester* tester,
                              ProgressUpdateSink* sink, double from, double to);

// Changes the height only (equal widths): copies, shrinks or stretches.
template <class T>
ZkResult ScaleImageVertical(Image<T> const& src, Image<T>& dst, AbortTester* tester,
                            ProgressUpdateSink* sink, double from, double to);

// Reduces the width (horizontal) or the height with a Gaussian window of the
// step's width, sigma a quarter step, renormalised over the samples inside
// the source. The other dimension must be equal.
template <class T>
ZkResult ShrinkImageInOneDimension(Image<T> const& src, Image<T>& dst, bool horizontal,
                                   AbortTester* tester, ProgressUpdateSink* sink, double from,
                                   double to);

// Fills dst by alpha-weighted bilinear sampling of src along both axes.
template <class T>
ZkResult StretchImage(Image<T> const& src, Image<T>& dst, AbortTester* tester,
                      ProgressUpdateSink* sink, double from, double to);

}  // namespace ZkImageUtils
