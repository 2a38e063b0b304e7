#pragma once

#include <algorithm>

// Marks of dust and scratches at the host's pixel depth: lighten moves a
// sample towards full white by the fraction v, darken subtracts v times full
// white; v is in [0, 1].
//
// The integer forms truncate v times full white before taking off p times v,
// which for a v below one level would darken; a lightened sample never goes
// below where it was.
template <class T, int kFull>
void LightenIntegerBy(T& p, float v) {
    int const added = p + static_cast<int>(static_cast<float>(kFull) * v);
    int const lightened = static_cast<int>(static_cast<float>(added) - static_cast<float>(p) * v);
    p = static_cast<T>(std::max<int>(p, lightened));
}
inline void LightenBy(unsigned char& p, float v) {
    LightenIntegerBy<unsigned char, 255>(p, v);
}
inline void LightenBy(unsigned short& p, float v) {
    LightenIntegerBy<unsigned short, 32768>(p, v);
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
