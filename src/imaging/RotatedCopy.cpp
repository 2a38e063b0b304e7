/*
 * Makes a rotated copy of a mask by backward mapping. The forward matrix only sizes the result;
 * the inverse matrix then turns the coordinates of each result pixel into the source position to
 * sample. Walking the result instead of the source gives each result pixel one value, with no
 * holes or double writes where the rotation spreads or crowds pixels.
 */
#include "imaging/RotatedCopy.h"

#include <algorithm>
#include <cmath>

#include "imaging/PixelWalk.h"
#include "imaging/Vector2.h"
#include "imaging/ZkInterpolate.h"

namespace ZkImageUtils {

namespace {

Vector2<double> Map(double const (&m)[2][2], double x, double y) {
    return {m[0][0] * x + m[0][1] * y, m[1][0] * x + m[1][1] * y};
}

// The bounds of area mapped by m, outward to whole pixels.
IntRect MappedBounds(double const (&m)[2][2], IntRect const& area) {
    // A linear map sends the rectangle to a parallelogram, whose extremes lie at its corners;
    // which corner is outermost depends on the angle. With x' = -y, y' = x, the area (0, 0, 10, 4)
    // has the mapped corners (0, 0), (0, 10), (-4, 0) and (-4, 10), so the bounds are (-4, 0, 0,
    // 10).
    Vector2<double> const corners[4] = {Map(m, area.left, area.top), Map(m, area.right, area.top),
                                        Map(m, area.left, area.bottom),
                                        Map(m, area.right, area.bottom)};
    double left = corners[0].x, top = corners[0].y, right = corners[0].x, bottom = corners[0].y;
    for (Vector2<double> const& c : corners) {
        left = std::min(left, c.x);
        top = std::min(top, c.y);
        right = std::max(right, c.x);
        bottom = std::max(bottom, c.y);
    }
    return {static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
            static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom))};
}

}  // namespace

template <class T>
std::shared_ptr<SingleChannelImage<T>> CreateRotatedCopy(RotationTransform const& transform,
                                                         IntRect const& area,
                                                         SingleChannelImage<T> const& source) {
    IntRect bounds = MappedBounds(transform.forward, area);
    bounds.Expand(3);
    auto copy = std::make_shared<SingleChannelImage<T>>(bounds);
    copy->outsideValue = 0;
    ForEachPixel(*copy, bounds, [&](T* sample, int x, int y) {
        *sample = ZkInterpolate::Interpolate(source, Map(transform.inverse, x, y));
    });
    return copy;
}

template std::shared_ptr<SingleChannelImage<unsigned char>> CreateRotatedCopy<unsigned char>(
    RotationTransform const&, IntRect const&, SingleChannelImage<unsigned char> const&);
template std::shared_ptr<SingleChannelImage<unsigned short>> CreateRotatedCopy<unsigned short>(
    RotationTransform const&, IntRect const&, SingleChannelImage<unsigned short> const&);

}  // namespace ZkImageUtils
