#pragma once

#include <algorithm>

// Marks of dust and scratches at the host's pixel depth: lighten moves a
// sample towards full white by the fraction v, darken subtracts v times full
// white; v is in [0, 1].
inline void LightenBy(unsigned char& p, float v) {
    int const added = p + static_cast<int>(255.0f * v);
    p = static_cast<unsigned char>(static_cast<float>(added) - static_cast<float>(p) * v);
}
inline void LightenBy(unsigned short& p, float v) {
    int const added = p + static_cast<int>(32768.0f * v);
    p = static_cast<unsigned short>(static_cast<float>(added) - static_cast<float>(p) * v);
}
inline void LightenBy(float& p, float v) {
    p = (v + p) - p * v;
}

inline void DarkenBy(unsigned char& p, float v) {
    p = static_cast<unsigned char>(std::clamp(p - static_cast<int>(255.0f * v), 0, 255));
}
inline void DarkenBy(unsigned short& p, float v) {
    p = static_cast<unsigned short>(std::clamp(p - static_cast<int>(32768.0f * v), 0, 32768));
}
inline void DarkenBy(float& p, float v) {
    p = std::clamp(p - v, 0.0f, 1.0f);
}
