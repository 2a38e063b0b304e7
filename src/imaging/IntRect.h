#pragma once

#include <algorithm>
#include <vector>

#include "imaging/Vector2.h"

// Half-open integer rectangle in absolute image coordinates (y grows
// downward): it holds the pixels left..right-1, top..bottom-1. Every empty
// intersection is 0,0,0,0. Divisions truncate toward zero.
struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr IntRect() = default;
    constexpr IntRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr IntRect(Vector2<int> const& upperLeft, Vector2<int> const& lowerRight)
        : left(upperLeft.x), top(upperLeft.y), right(lowerRight.x), bottom(lowerRight.y) {}

    // The process-wide 0,0,0,0.
    static IntRect const& Empty();

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return left >= right || top >= bottom; }
    constexpr bool AtOrigin() const { return left == 0 && top == 0; }
    // Two different empty rectangles are not equal.
    friend constexpr bool operator==(IntRect const&, IntRect const&) = default;
    bool Overlaps(IntRect const& other) const { return !Intersection(other).IsEmpty(); }
    // An empty rectangle is enclosed by anything.
    bool EnclosedBy(IntRect const& other) const;

    constexpr void Set(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    constexpr void Set(Vector2<int> const& upperLeft, Vector2<int> const& lowerRight) {
        *this = IntRect(upperLeft, lowerRight);
    }
    constexpr void Set(IntRect const& other) { *this = other; }
    constexpr void SetUpperLeft(Vector2<int> const& p) {
        left = p.x;
        top = p.y;
    }
    constexpr void SetLowerRight(Vector2<int> const& p) {
        right = p.x;
        bottom = p.y;
    }
    constexpr void SetSize(Vector2<int> const& size) {
        right = left + size.x;
        bottom = top + size.y;
    }
    constexpr void MakeEmpty() { Set(0, 0, 0, 0); }
    void Normalize();

    void Offset(Vector2<int> const& d);
    IntRect OffsetEx(Vector2<int> const& d) const;
    IntRect OffsetToOrigin() const { return {0, 0, Width(), Height()}; }
    // Negative amounts shrink.
    void Expand(int n) { Expand(n, n); }
    void Expand(int nx, int ny);
    void Expand(Vector2<int> const& n) { Expand(n.x, n.y); }
    IntRect Expanded(int n) const { return Expanded(n, n); }
    IntRect Expanded(int nx, int ny) const;
    IntRect Expanded(Vector2<int> const& n) const { return Expanded(n.x, n.y); }
    void Scale(int s) { Scale(s, s); }
    void Scale(int sx, int sy);
    void Divide(int d) { Divide(d, d); }
    void Divide(int dx, int dy);
    // Every edge becomes (v + n - 1) / n.
    void ZoomOut(int n);
    // Like ZoomOut, but right and bottom round down, so the result lies inside the scaled area.
    void ZoomOutSafe(int n);
    // ZoomOut, then right and bottom kept within limit scaled down by n.
    void ZoomOutSafe(int n, IntRect const& limit);
    void ZoomIn(int n);
    IntRect ScaledWithRounding(double s) const;

    void Intersect(IntRect const& other);
    IntRect Intersection(IntRect const& other) const;
    // The bounding box; an empty operand gives the other one unchanged.
    IntRect Union(IntRect const& other) const;
    // The parts of area outside covered, in at most four pieces.
    static std::vector<IntRect> NotCovered(IntRect const& area, IntRect const& covered);

    // Moves (size kept) so that the centres meet, shifted by whole pixels.
    void CenterOn(IntRect const& other);
    // Shifts into bound, then clips to it.
    void FitInside(IntRect const& bound);
    // Grows by margin, limited to bound grown by margin.
    void TightCalculationArea(IntRect const& bound, int const& margin);
    // Becomes the bounding box of itself rotated by angle (radians) about centre.
    void RotateAndBound(double angle, Vector2<int> const& centre);

    Vector2<int> NearestInside(Vector2<int> const& p) const;
    Vector2<double> NearestInside(Vector2<double> const& p) const;
    Vector2<float> NearestInside(Vector2<float> const& p) const;
    // Mirrors at the edge pixels; a point too far out for that is clamped.
    Vector2<int> ReflectInside(Vector2<int> const& p) const;
    Vector2<float> ReflectInside(Vector2<float> const& p) const;
    Vector2<double> ReflectInside(Vector2<double> const& p) const;
    // True when p and its right and lower neighbours are inside, as a bilinear sample needs.
    bool InsideForInterpolation(Vector2<double> const& p) const;
    bool InsideForInterpolation(Vector2<float> const& p) const;
    // The same with taps pixels needed on each side.
    bool InsideForInterpolation(Vector2<double> const& p, int taps) const;
    bool InsideForInterpolation(Vector2<fixdec> const& p) const;
    // Distance to the nearest edge pixel, negative outside.
    double From_Edge_Signed(Vector2<double> p) const;
    double From_Edge(Vector2<double> p) const;

    // The rectangle's size as the period of a pattern repeated without end:
    // the shortest a - b over the neighbouring repetitions (ties keep the first found).
    Vector2<double> DifferenceInTile(Vector2<double> const& a, Vector2<double> const& b) const;
    double DistanceSquaredInTile(Vector2<double> const& a, Vector2<double> const& b) const;
    // The repetition of q nearest to p.
    Vector2<double> NearestInTile(Vector2<double> const& p, Vector2<double> const& q) const;
    // r folded into this rectangle taken as a tile.
    std::vector<IntRect> WrapInTile(IntRect const& r) const;

    // Blocks of size x size, left to right along the bottom row first, then
    // row by row upward; the right column and top row take the remainder.
    std::vector<IntRect> DivideIntoBlocks(int size) const;
    // Exactly n near-square tiles of about equal area that never overlap and
    // together cover the rectangle; tiles that cannot get a pixel are empty.
    std::vector<IntRect> DivideIntoSquares(unsigned int n) const;
    // n full-width strips; the last takes the remainder.
    std::vector<IntRect> DivideIntoHorizontalStrips(unsigned int n) const;

    static void Test();
};

// The number of blocks DivideIntoBlocks makes of area.
int Blocks_in_Area(IntRect const* area, int size);
// Advances block to the next one in the order of DivideIntoBlocks; an empty
// block starts over, and the step after the last block gives the empty rectangle.
void Calculate_Next_Block(IntRect const& area, IntRect& block, int size);
// The point just inside the edge through which a line through the rectangle's
// centre, running in direction, enters it.
void Rect_Entry(IntRect* rect, Vector2<double>* direction, Vector2<double>* entry);
