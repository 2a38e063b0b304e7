#pragma once

#include <algorithm>
#include <cstdint>

// 16-bit samples inside the system run 0..32768 (1.0 = 32768); files use 0..65535.

inline std::uint16_t FileSampleToInternal(std::uint16_t v) {
    return static_cast<std::uint16_t>((std::uint32_t{v} * 32768 + 32768) / 65535);
}

// A sample above 1.0 is written as 1.0 rather than wrapping round to a dark value.
inline std::uint16_t InternalSampleToFile(std::uint16_t v) {
    std::uint32_t const s = std::min<std::uint32_t>(v, 32768);
    return static_cast<std::uint16_t>((s * 65535 + 16384) >> 15);
}

inline std::uint8_t InternalSampleToByte(std::uint16_t v) {
    std::uint32_t const s = std::min<std::uint32_t>(v, 32768);
    return static_cast<std::uint8_t>((s * 255 + 16384) >> 15);
}
