#pragma once

#include <vector>

#include "imaging/IntRect.h"

// Kernel weight tables of the tap scalers: 10000 entries, entry i standing for
// the tap distance i × 2 / 9999 source pixels (4-tap tables) or i × 4 / 9999
// (8-tap table).
namespace ZkImageUtils {

inline constexpr int kScaleTableSize = 10000;

// How far the kernels widen when shrinking: 1 up to a shrink of about 1.11,
// then 0.9 times the larger (n - 1) ratio of the two axes, at most 2.
float ScaleWideningFactor(IntRect const& srcRect, IntRect const& dstRect);

// A tent of radius `widening` and unit area.
std::vector<float> TentScaleTable(float widening);
// Keys' cubic convolution with a = -0.5.
std::vector<float> CubicScaleTable();
// sinc(h) sinc(h / 2) over h = distance / widening, ending at its first zero,
// divided by `widening`.
std::vector<float> WindowedSincScaleTable(float widening);
// Weight 1 at distance 0 and none beyond: along a direction of ratio 1,
// where every tap lies a whole pixel from the centre, each sample is taken
// as it is.
std::vector<float> PassThroughScaleTable();

}  // namespace ZkImageUtils
