#pragma once

#include <type_traits>

// The value that stands for 1.0 in a sample type: 255 for 8 bits, 32768 (not
// 65535) for 16 bits, 1 for floating point.
template <class T>
constexpr T FullScale() {
    if constexpr (std::is_same_v<T, unsigned char>) return 255;
    if constexpr (std::is_same_v<T, unsigned short>) return 32768;
    return 1;
}
