#pragma once

#include <algorithm>

#include "imaging/Vector2.h"

// Half-open integer rectangle in absolute image coordinates: it holds the
// pixels left..right-1, top..bottom-1. Every empty intersection is 0,0,0,0.
struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr IntRect() = default;
    constexpr IntRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr IntRect(Vector2<int> const& upperLeft, Vector2<int> const& lowerRight)
        : left(upperLeft.x), top(upperLeft.y), right(lowerRight.x), bottom(lowerRight.y) {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return left >= right || top >= bottom; }

    constexpr void Set(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    constexpr void MakeEmpty() { Set(0, 0, 0, 0); }

    constexpr void Intersect(IntRect const& other) {
        left = std::max(left, other.left);
        top = std::max(top, other.top);
        right = std::min(right, other.right);
        bottom = std::min(bottom, other.bottom);
        if (IsEmpty()) MakeEmpty();
    }
    constexpr IntRect Intersection(IntRect const& other) const {
        IntRect result = *this;
        result.Intersect(other);
        return result;
    }

    // Two different empty rectangles are not equal.
    friend constexpr bool operator==(IntRect const&, IntRect const&) = default;
};
