#pragma once

#include <cmath>

#include "imaging/AbortTester.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"
#include "imaging/Vector2.h"

// Smoothing along the local edge direction, in place: each pixel becomes the
// mean of itself and the two points one unit either side along the edge
// (across the gradient). The image is walked row by row and reads what the
// walk already smoothed, so it must not be shared with another thread while
// this runs. Progress goes to `progress` from 0 to 1 after every row; the
// tester is polled at every row start, and a cancel leaves by the render-abort
// exception with the rows walked smoothed.
//
// Instances exist for T = unsigned char and unsigned short.
namespace ZkImageUtils {

// A mask smoothed along its own edges. The gradient's length is kept in the
// sample type (wrapping at 256 or 65536) before it divides the direction;
// pixels on the outer ring take the direction of the pixel before them. The
// double argument is not used.
template <class T>
void AnisotropicBlur(SingleChannelImage<T>& image, double, AbortTester& tester,
                     ProgressRange& progress);

// The gradient (gx, gy) of the mask form divided by its length kept in T, so
// a length of 256 or more wraps for 8-bit masks; (1, 0) when that length is 0.
// Deliberately not a unit vector: the wrapped length is the mask form's own.
template <class T>
Vector2<double> MaskEdgeDirection(double gx, double gy) {
    T const m = static_cast<T>(static_cast<long long>(std::sqrt(gx * gx + gy * gy)));
    if (m < 1e-10) return {1, 0};
    return {gx / m, gy / m};
}

// An image smoothed along the edges of guide, whose bounds must cover the
// image's: only pixels whose guide edge strength (gradient length over √2
// times the full scale, at most 1) exceeds threshold change. Pixels on the
// outer ring have strength 0.
template <class T>
void AnisotropicBlur(Image<T>& image, SingleChannelImage<unsigned short>& guide, double threshold,
                     AbortTester& tester, ProgressRange& progress);

}  // namespace ZkImageUtils
