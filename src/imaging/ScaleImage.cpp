/*
 * Turns an interpolation code into a call of one resampling kernel. For the table-driven kernels
 * it first builds the weight table, and where the mode adapts to reduction it takes the table's
 * width from the two rectangles.
 */
#include "imaging/ScaleImage.h"

#include "imaging/ScaleKernelTables.h"

namespace ZkImageUtils {

template <class T>
void ScaleImage(Image<T>& dst, Image<T> const& src, IntRect const& srcRect, IntRect const& dstRect,
                Interpolation interpolation) {
    // As unsigned, a negative code becomes a large number and reaches the default case with the
    // other unknown codes.
    switch (static_cast<unsigned>(interpolation)) {
        case kInterpolateNearestNeighbor:
            ScaleImageNearestNeighbor(dst, src, srcRect, dstRect);
            break;
        case kInterpolateLinear:
            // A wider tent lets more source pixels share in each result when shrinking: 201 to 101
            // pixels on both axes gives 200 / 100 × 0.9 = 1.8, while enlarging gives 1.
            ScaleImage4tap(dst, src, srcRect, dstRect,
                           TentScaleTable(ScaleWideningFactor(srcRect, dstRect)));
            break;
        case kInterpolateCubic:
            ScaleImage4tap(dst, src, srcRect, dstRect, CubicScaleTable());
            break;
        case kInterpolateSinc:
            ScaleImage8tap(dst, src, srcRect, dstRect,
                           WindowedSincScaleTable(ScaleWideningFactor(srcRect, dstRect)));
            break;
        case kInterpolateSincNarrow:
            // The fixed factor keeps the window narrow even when shrinking, where the case above
            // widens it up to 2.
            ScaleImage8tap(dst, src, srcRect, dstRect, WindowedSincScaleTable(1.0f));
            break;
        case kInterpolateNearestNeighborShift:
            ScaleImageNearestNeighborShift(dst, src, srcRect, dstRect);
            break;
        default:
            break;
    }
}

template void ScaleImage(Image<unsigned char>&, Image<unsigned char> const&, IntRect const&,
                         IntRect const&, Interpolation);
template void ScaleImage(Image<unsigned short>&, Image<unsigned short> const&, IntRect const&,
                         IntRect const&, Interpolation);
template void ScaleImage(Image<float>&, Image<float> const&, IntRect const&, IntRect const&,
                         Interpolation);

}  // namespace ZkImageUtils
