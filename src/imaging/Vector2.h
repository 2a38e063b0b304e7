#pragma once

#include <cstdint>

// 32-bit signed fixed point with 16 fraction bits: the integer n is n * 65536.
using fixdec = std::int32_t;

template <class T>
struct Vector2 {
    T x{};
    T y{};

    constexpr Vector2() = default;
    constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}

    friend constexpr bool operator==(Vector2 const&, Vector2 const&) = default;
};
