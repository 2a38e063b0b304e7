/*
 * Edge arithmetic on real rectangles: growing, clipping and bounding go to rect_edges, while
 * Expanded and Intersection apply the in-place method to a copy.
 */
#include "imaging/DoubleRect.h"

#include <cmath>

#include "imaging/RectEdges.h"

void DoubleRect::Expand(double nx, double ny) {
    rect_edges::Grow(*this, nx, ny);
}

DoubleRect DoubleRect::Expanded(double nx, double ny) const {
    DoubleRect result = *this;
    result.Expand(nx, ny);
    return result;
}

void DoubleRect::Intersect(DoubleRect const& other) {
    rect_edges::Clip(*this, other);
}

DoubleRect DoubleRect::Intersection(DoubleRect const& other) const {
    DoubleRect result = *this;
    result.Intersect(other);
    return result;
}

DoubleRect DoubleRect::Union(DoubleRect const& other) const {
    return rect_edges::Bounding(*this, other);
}

// The right and bottom edges are outside, so an empty rectangle holds no point.
bool DoubleRect::Inside(Vector2<double> const& p) const {
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}

bool DoubleRect::Inside(Vector2<float> const& p) const {
    return Inside(Vector2<double>(p.x, p.y));
}

// Emptiness is not checked: from the default rectangle, the point (5, 5) gives 0, 0, 5, 5.
void DoubleRect::GrowToEncompass(Vector2<double> const& p) {
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
}

void DoubleRect::RotateAndBound(double angle) {
    RotateAndBound(angle, {(left + right) / 2, (top + bottom) / 2});
}

void DoubleRect::RotateAndBound(double angle, Vector2<double> const& centre) {
    double const c = std::cos(angle);
    double const s = std::sin(angle);
    Vector2<double> const corners[] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    // The corners are already copied, so the first turned one can replace the rectangle; growing
    // the old edges would keep them in the box.
    bool first = true;
    for (Vector2<double> const& corner : corners) {
        double const dx = corner.x - centre.x;
        double const dy = corner.y - centre.y;
        // A quarter turn about (0, 0) takes (2, 0) to about (0, 2).
        Vector2<double> const turned(centre.x + dx * c - dy * s, centre.y + dx * s + dy * c);
        if (first) {
            *this = DoubleRect(turned.x, turned.y, turned.x, turned.y);
            first = false;
        } else {
            GrowToEncompass(turned);
        }
    }
}
