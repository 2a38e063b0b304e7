#pragma once

#include <compare>
#include <cstdint>

// 32-bit signed fixed point with 16 fraction bits: the integer n is n * 65536.
// A type of its own, so that a fixed-point vector is never taken for pixels.
struct fixdec {
    static constexpr int kFractionBits = 16;
    std::int32_t raw = 0;

    static constexpr fixdec FromInt(int n) { return {n * (1 << kFractionBits)}; }
    friend constexpr auto operator<=>(fixdec, fixdec) = default;
};

// Two components of T: a point, a size or an offset.
template <class T>
struct Vector2 {
    T x{};
    T y{};

    constexpr Vector2() = default;
    constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}

    friend constexpr bool operator==(Vector2 const&, Vector2 const&) = default;
    friend constexpr Vector2 operator+(Vector2 const& a, Vector2 const& b) {
        return {a.x + b.x, a.y + b.y};
    }
    friend constexpr Vector2 operator-(Vector2 const& a, Vector2 const& b) {
        return {a.x - b.x, a.y - b.y};
    }
};
