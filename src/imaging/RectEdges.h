#pragma once

#include <algorithm>

// Edge arithmetic shared by the integer and the real rectangle.
namespace rect_edges {

// Negative amounts shrink.
template <class Rect, class N>
void Grow(Rect& r, N nx, N ny) {
    r.left -= nx;
    r.right += nx;
    r.top -= ny;
    r.bottom += ny;
}

// An empty result becomes all zeros.
template <class Rect>
void Clip(Rect& r, Rect const& other) {
    r.left = std::max(r.left, other.left);
    r.top = std::max(r.top, other.top);
    r.right = std::min(r.right, other.right);
    r.bottom = std::min(r.bottom, other.bottom);
    if (r.IsEmpty()) r.MakeEmpty();
}

// The bounding box; an empty operand gives the other one unchanged.
template <class Rect>
Rect Bounding(Rect const& a, Rect const& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace rect_edges
