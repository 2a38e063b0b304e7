/*
 * Implements the geometry of a half-open pixel rectangle: moving, scaling and clipping its edges,
 * cutting it into pieces, and placing points in it. Because right and bottom are exclusive, code
 * that deals with pixel positions uses right - 1 and bottom - 1 as the last ones. Methods that
 * return a changed rectangle mostly copy this one and run the in-place method on the copy, so a
 * change to one reaches both. The tile methods use the rectangle's size as a period, and
 * WrapInTile also its position.
 */
#include "imaging/IntRect.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "imaging/DoubleRect.h"
#include "imaging/NumericHelpers.h"
#include "imaging/RectEdges.h"

IntRect const& IntRect::Empty() {
    // A single static object, so callers may keep the reference.
    static IntRect const empty;
    return empty;
}

bool IntRect::EnclosedBy(IntRect const& other) const {
    return IsEmpty() || (top >= other.top && left >= other.left && bottom <= other.bottom &&
                         right <= other.right);
}

void IntRect::Normalize() {
    // Each axis is swapped independently: 10,5,2,8 becomes 2,5,10,8.
    if (bottom < top) std::swap(top, bottom);
    if (right < left) std::swap(left, right);
}

void IntRect::Offset(Vector2<int> const& d) {
    left += d.x;
    right += d.x;
    top += d.y;
    bottom += d.y;
}

IntRect IntRect::OffsetEx(Vector2<int> const& d) const {
    IntRect result = *this;
    result.Offset(d);
    return result;
}

void IntRect::Expand(int nx, int ny) {
    rect_edges::Grow(*this, nx, ny);
}

IntRect IntRect::Expanded(int nx, int ny) const {
    IntRect result = *this;
    result.Expand(nx, ny);
    return result;
}

void IntRect::Scale(int sx, int sy) {
    // A negative factor reverses the edges: 2..5 times -1 gives -2..-5, which counts as empty
    // until Normalize is called.
    Set(left * sx, top * sy, right * sx, bottom * sy);
}

void IntRect::Divide(int dx, int dy) {
    Set(left / dx, top / dy, right / dx, bottom / dy);
}

void IntRect::ZoomOut(int n) {
    // For edges at or above 0 this rounds up, keeping the reduced pixels whose multiple of n lies
    // in the rectangle: 5..9 with n = 4 becomes 2..3, as 8 is the only multiple of 4 in it.
    Set((left + n - 1) / n, (top + n - 1) / n, (right + n - 1) / n, (bottom + n - 1) / n);
}

void IntRect::ZoomOutSafe(int n) {
    // Rounding the far edges down can leave nothing: 5..9 with n = 4 becomes 2..2, because no
    // whole block of 4 fits.
    Set((left + n - 1) / n, (top + n - 1) / n, right / n, bottom / n);
}

void IntRect::ZoomOutSafe(int n, IntRect const& limit) {
    ZoomOut(n);
    // Only the far edges are limited; left and top stay as ZoomOut left them.
    right = std::min(right, limit.right / n);
    bottom = std::min(bottom, limit.bottom / n);
}

void IntRect::ZoomIn(int n) {
    // Maps the first and last pixel to their multiples of n and ends just past the last: 2..4 with
    // n = 3 becomes 6..10, holding 6 and 9. ZoomOut(3) turns that back into 2..4.
    Set(left * n, top * n, n * (right - 1) + 1, n * (bottom - 1) + 1);
}

IntRect IntRect::ScaledWithRounding(double s) const {
    // floor(v + 0.5) rounds halves upward on both sides of zero, so -1.5 becomes -1. Each edge is
    // rounded by itself, so rectangles sharing an edge still share it afterwards.
    auto const scaled = [s](int v) { return static_cast<int>(std::floor(v * s + 0.5)); };
    return {scaled(left), scaled(top), scaled(right), scaled(bottom)};
}

void IntRect::Intersect(IntRect const& other) {
    rect_edges::Clip(*this, other);
}

IntRect IntRect::Intersection(IntRect const& other) const {
    IntRect result = *this;
    result.Intersect(other);
    return result;
}

IntRect IntRect::Union(IntRect const& other) const {
    return rect_edges::Bounding(*this, other);
}

std::vector<IntRect> IntRect::NotCovered(IntRect const& area, IntRect const& covered) {
    std::vector<IntRect> pieces;
    IntRect const inner = area.Intersection(covered);
    // An empty intersection is 0,0,0,0, whose edges say nothing about area, so the split below
    // must not use it.
    if (inner.IsEmpty()) {
        if (!area.IsEmpty()) pieces.push_back(area);
        return pieces;
    }
    // The four pieces go round inner like a pinwheel, each taking one corner, so they do not
    // overlap. Area 0,0,10,10 around 3,3,6,6 gives pieces of 18, 24, 28 and 21 pixels, together 91
    // = 100 - 9.
    IntRect const around[] = {
        {area.left, area.top, inner.right, inner.top},
        {inner.right, area.top, area.right, inner.bottom},
        {inner.left, inner.bottom, area.right, area.bottom},
        {area.left, inner.top, inner.left, area.bottom},
    };
    for (IntRect const& piece : around) {
        if (!piece.IsEmpty()) pieces.push_back(piece);
    }
    return pieces;
}

void IntRect::CenterOn(IntRect const& other) {
    // The centre is that of the pixels, so 0..4 has 1.5. Centring it on 10..20, centre 14.5,
    // shifts it by 13; a leftover half pixel is dropped towards zero.
    auto const centre = [](int low, int high) { return (high - 1 - low) * 0.5 + low; };
    Offset({static_cast<int>(centre(other.left, other.right) - centre(left, right)),
            static_cast<int>(centre(other.top, other.bottom) - centre(top, bottom))});
}

void IntRect::FitInside(IntRect const& bound) {
    // A rectangle no larger than bound is only shifted. A larger one cannot satisfy both sides,
    // and the final clip then reduces it to bound's extent on that axis.
    if (top < bound.top) Offset({0, bound.top - top});
    if (bottom > bound.bottom) Offset({0, bound.bottom - bottom});
    if (left < bound.left) Offset({bound.left - left, 0});
    if (right > bound.right) Offset({bound.right - right, 0});
    Intersect(bound);
}

void IntRect::TightCalculationArea(IntRect const& bound, int const& margin) {
    // For example 0..10 with margin 2 and bound 5..20 grows to -2..12 and is clipped to 3..22,
    // giving 3..12. margin is a reference read again after the edges have changed, so it must not
    // refer to one of them.
    Expand(margin);
    Intersect(bound.Expanded(margin));
}

void IntRect::RotateAndBound(double angle, Vector2<int> const& centre) {
    DoubleRect turned(left, top, right, bottom);
    turned.RotateAndBound(angle, Vector2<double>(centre.x, centre.y));
    // Low edges round down and high edges up, so the integer box contains the whole turned one.
    Set(static_cast<int>(std::floor(turned.left)), static_cast<int>(std::floor(turned.top)),
        static_cast<int>(std::ceil(turned.right)), static_cast<int>(std::ceil(turned.bottom)));
}

namespace {

template <class T>
T Clamped(T v, T low, T high) {
    if (v < low) return low;
    if (v > high) return high;
    return v;
}

template <class T>
Vector2<T> NearestInsideOf(IntRect const& r, Vector2<T> const& p) {
    // The upper limit is the last pixel, also for fractional points: in 20..40 an x of 39.6
    // becomes 39.
    return {Clamped<T>(p.x, r.left, static_cast<T>(r.right - 1)),
            Clamped<T>(p.y, r.top, static_cast<T>(r.bottom - 1))};
}

template <class T>
T Mirrored(T v, T low, T high) {
    // Reflects about the edge pixel itself, which is not repeated: with 0 to 9, -1 becomes 1 and
    // 10 becomes 8. It reflects once, so a distant value can land beyond the other end.
    if (v < low) return 2 * low - v;
    if (v > high) return 2 * high - v;
    return v;
}

template <class T>
Vector2<T> ReflectInsideOf(IntRect const& r, Vector2<T> const& p) {
    T const right = static_cast<T>(r.right - 1);
    T const bottom = static_cast<T>(r.bottom - 1);
    Vector2<T> const mirrored(Mirrored<T>(p.x, r.left, right), Mirrored<T>(p.y, r.top, bottom));
    if (mirrored.x >= r.left && mirrored.x <= right && mirrored.y >= r.top &&
        mirrored.y <= bottom) {
        return mirrored;
    }
    // If either axis is still outside, both are clamped from the original point: in 0,0,10,10 the
    // point (-2, 25) mirrors to (2, -7) and therefore gives (0, 9), not (2, 9).
    return NearestInsideOf(r, p);
}

}  // namespace

Vector2<int> IntRect::NearestInside(Vector2<int> const& p) const {
    return NearestInsideOf(*this, p);
}

Vector2<double> IntRect::NearestInside(Vector2<double> const& p) const {
    return NearestInsideOf(*this, p);
}

Vector2<float> IntRect::NearestInside(Vector2<float> const& p) const {
    return NearestInsideOf(*this, p);
}

Vector2<int> IntRect::ReflectInside(Vector2<int> const& p) const {
    return ReflectInsideOf(*this, p);
}

Vector2<float> IntRect::ReflectInside(Vector2<float> const& p) const {
    return ReflectInsideOf(*this, p);
}

Vector2<double> IntRect::ReflectInside(Vector2<double> const& p) const {
    return ReflectInsideOf(*this, p);
}

bool IntRect::InsideForInterpolation(Vector2<double> const& p) const {
    return InsideForInterpolation(p, 1);
}

bool IntRect::InsideForInterpolation(Vector2<float> const& p) const {
    // The upper test is strict because the right neighbour must exist: in 20..40, x = 38.9 uses
    // columns 38 and 39, while 39 would also ask for 40.
    return left <= p.x && p.x < right - 1 && top <= p.y && p.y < bottom - 1;
}

bool IntRect::InsideForInterpolation(Vector2<double> const& p, int taps) const {
    // With taps = 2 and 20..40, x runs from 21 to just below 38: at 37.5 the columns used are 36
    // to 39.
    return left + taps - 1 <= p.x && p.x < right - taps && top + taps - 1 <= p.y &&
           p.y < bottom - taps;
}

bool IntRect::InsideForInterpolation(Vector2<fixdec> const& p) const {
    // The scaled edges are compared as 32-bit numbers, wrapping as such.
    auto const fixed = [](int v) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << fixdec::kFractionBits);
    };
    // Raw fixed-point values are compared directly, so the edges must fit the integer part of 32
    // bits for the test to reflect real positions.
    return fixed(left) <= p.x.raw && p.x.raw < fixed(right - 1) && fixed(top) <= p.y.raw &&
           p.y.raw < fixed(bottom - 1);
}

double IntRect::From_Edge_Signed(Vector2<double> p) const {
    // Outside, the result is the largest overshoot on one axis, not the diagonal distance: for
    // 0,0,10,10 the point (-3, -4) gives -4.
    return std::min({p.x - left, (right - 1) - p.x, p.y - top, (bottom - 1) - p.y});
}

double IntRect::From_Edge(Vector2<double> p) const {
    // Measures to the four edge lines extended without end, so a point outside the rectangle but
    // level with an edge row gives 0.
    return std::min({std::fabs(p.x - left), std::fabs((right - 1) - p.x), std::fabs(p.y - top),
                     std::fabs((bottom - 1) - p.y)});
}

Vector2<double> IntRect::DifferenceInTile(Vector2<double> const& a,
                                          Vector2<double> const& b) const {
    double const w = Width();
    double const h = Height();
    Vector2<double> const d = a - b;
    Vector2<double> best = d;
    double bestLength = d.x * d.x + d.y * d.y;
    // The eight neighbouring repetitions, row by row from the one above left.
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            if (i == 0 && j == 0) continue;
            Vector2<double> const candidate(d.x + i * w, d.y + j * h);
            double const length = candidate.x * candidate.x + candidate.y * candidate.y;
            // With a width of 20, a difference of 18 becomes -2. Only one period either way is
            // tried, so a difference of 50 is reduced to 30 and no further; inputs should be at
            // most about one tile apart.
            if (length < bestLength) {
                best = candidate;
                bestLength = length;
            }
        }
    }
    return best;
}

double IntRect::DistanceSquaredInTile(Vector2<double> const& a, Vector2<double> const& b) const {
    Vector2<double> const d = DifferenceInTile(a, b);
    return d.x * d.x + d.y * d.y;
}

Vector2<double> IntRect::NearestInTile(Vector2<double> const& p, Vector2<double> const& q) const {
    // The arguments are swapped to get the step from p to q: with width 20, p = 39 and q = 21, -18
    // becomes 2 and the result is 41.
    return p + DifferenceInTile(q, p);
}

std::vector<IntRect> IntRect::WrapInTile(IntRect const& r) const {
    std::vector<IntRect> pieces;
    if (r.IsEmpty()) return pieces;
    int const w = Width();
    int const h = Height();
    // The tile must not be empty, since its size is the divisor.
    int const wrappedTop = top + Positive_iMod(r.top - top, h);
    int const wrappedBottom = top + Positive_iMod(r.bottom - top, h);
    int const wrappedLeft = left + Positive_iMod(r.left - left, w);
    int const wrappedRight = left + Positive_iMod(r.right - left, w);

    struct Span {
        int low, high;
    };
    // Splits one axis into one or two spans; the pieces are every pairing of x and y spans, so at
    // most four.
    auto const spans = [](int length, int period, int low, int high, int tileLow, int tileHigh) {
        std::vector<Span> result;
        // Must be tested first: at a full period or more the wrapped edges no longer tell how long
        // the span was.
        if (length >= period) {
            result.push_back({tileLow, tileHigh});
        } else if (low < high) {
            result.push_back({low, high});
        } else {
            // The span crosses the tile's end: 35..42 in 20..40 gives 35..40 and 20..22. One
            // ending exactly at 40 wraps its end to 20, so the second span is empty and callers
            // must accept empty pieces.
            result.push_back({low, tileHigh});
            result.push_back({tileLow, high});
        }
        return result;
    };
    for (Span const& x : spans(r.Width(), w, wrappedLeft, wrappedRight, left, right)) {
        for (Span const& y : spans(r.Height(), h, wrappedTop, wrappedBottom, top, bottom)) {
            pieces.emplace_back(x.low, y.low, x.high, y.high);
        }
    }
    return pieces;
}

void IntRect::Test() {
    IntRect const tile(20, 30, 40, 50);
    std::vector<IntRect> pieces;
    // The cases are an empty rectangle, one inside the tile, one larger both ways, one only wider,
    // one only taller, and one crossing the right and bottom edges.
    for (IntRect const& r :
         {Empty(), IntRect(22, 31, 39, 44), IntRect(-1, 0, 100, 200), IntRect(-10, 32, 200, 34),
          IntRect(25, -20, 30, 200), IntRect(35, 44, 42, 55)}) {
        pieces = tile.WrapInTile(r);
    }
}

void Rect_Entry(IntRect* rect, Vector2<double>* direction, Vector2<double>* entry) {
    // The step along direction from the centre to the edge the line enters by.
    auto const entryStep = [](double low, double high, double centre, double d) {
        // An axis the line hardly moves along gets a huge negative step, so the other axis wins
        // the maximum below.
        if (std::fabs(d) < 1e-10) return -1e10;
        return d > 0 ? (low - centre) / d : (high - centre) / d;
    };
    double const cx = (rect->right - rect->left - 1) * 0.5 + rect->left;
    double const cy = (rect->bottom - rect->top - 1) * 0.5 + rect->top;
    // The line is inside only once it has passed both entry edges, hence the larger step. The 0.1
    // then moves inward in units of direction, so its length matters. For 0,0,11,11 and direction
    // (1, 0), t = -5 + 0.1 and the entry is (0.1, 5). A zero direction gives the centre.
    double const t = std::max(entryStep(rect->left, rect->right, cx, direction->x),
                              entryStep(rect->top, rect->bottom, cy, direction->y)) +
                     0.1;
    *entry = Vector2<double>(cx + t * direction->x, cy + t * direction->y);
}
