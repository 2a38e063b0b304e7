#pragma once

#include "imaging/Vector2.h"

// A real rectangle, left, top, right, bottom; empty when left >= right or top >= bottom.
struct DoubleRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    constexpr DoubleRect() = default;
    constexpr DoubleRect(double l, double t, double r, double b)
        : left(l), top(t), right(r), bottom(b) {}

    friend constexpr bool operator==(DoubleRect const&, DoubleRect const&) = default;

    void MakeEmpty() { *this = DoubleRect(); }
    bool IsEmpty() const { return left >= right || top >= bottom; }
    void Expand(double n) { Expand(n, n); }
    void Expand(double nx, double ny);
    DoubleRect Expanded(double n) const { return Expanded(n, n); }
    DoubleRect Expanded(double nx, double ny) const;
    // An empty result is all 0.
    void Intersect(DoubleRect const& other);
    DoubleRect Intersection(DoubleRect const& other) const;
    // The bounding box; an empty operand gives the other one unchanged.
    DoubleRect Union(DoubleRect const& other) const;
    bool Inside(Vector2<double> const& p) const;
    bool Inside(Vector2<float> const& p) const;
    void GrowToEncompass(Vector2<double> const& p);
    // Becomes the bounding box of its corners rotated by angle (radians) about
    // centre, or about its own centre.
    void RotateAndBound(double angle);
    void RotateAndBound(double angle, Vector2<double> const& centre);
};
