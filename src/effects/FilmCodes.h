#pragma once

#include "framework/ParameterKey.h"

// Enumerated values of the film parameters, four-character codes like the keys.
namespace FilmCode {
// Film Format (CGff): the film width the automatic grain size follows.
inline constexpr int fiF1 = "fiF1"_key;  // 24 mm
inline constexpr int fiF2 = "fiF2"_key;  // 56 mm
inline constexpr int fiF3 = "fiF3"_key;  // 101.6 mm
// Color System (CGcs) of the film strip.
inline constexpr int CGda = "CGda"_key;
inline constexpr int CGsu = "CGsu"_key;
}  // namespace FilmCode
