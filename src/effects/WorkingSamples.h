#pragma once

#include <type_traits>

#include "imaging/SampleRange.h"

// The scale of the film looks' float working images: 0..1 for 8 and 16-bit
// samples, float samples as they are.
namespace FilmWorkingImage {

// One sample on the working scale: 8-bit / 255, 16-bit / 32768, float as it is.
template <class T>
float ToWorking(T v) {
    if constexpr (std::is_same_v<T, unsigned char>) return static_cast<float>(v) / 255.0f;
    if constexpr (std::is_same_v<T, unsigned short>)
        return static_cast<float>(v) * (1.0f / 32768.0f);
    return v;
}

// Back to the sample type: 8 and 16 bits clamped to 0..1 and truncated, not
// rounded, so a value written back unchanged reads as it was; float as it is.
template <class T>
T FromWorking(float v) {
    if constexpr (std::is_same_v<T, float>) {
        return v;
    } else {
        if (!(v > 0.0f)) return 0;
        return static_cast<T>((v < 1.0f ? v : 1.0f) * static_cast<float>(FullScale<T>()));
    }
}

}  // namespace FilmWorkingImage
