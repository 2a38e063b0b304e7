#pragma once

#include <cstddef>

// A parameter key packs four ASCII characters into one int, the first in the
// most significant byte: "SEna"_key is 0x53456E61. Keys compare as signed ints.
//
// Clang before 15 emits a call for an immediate function used inside a
// template and leaves it to the linker: there the operator is only constexpr,
// and the other compilers still refuse a malformed key at compile time.
#if defined(__clang__) && __clang_major__ < 15
#define VELMO_KEY_EVALUATION constexpr
#else
#define VELMO_KEY_EVALUATION consteval
#endif
VELMO_KEY_EVALUATION int operator""_key(char const* text, std::size_t length) {
    if (length != 4) throw "a parameter key has exactly four characters";
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        auto const c = static_cast<unsigned char>(text[i]);
        if (c > 0x7F) throw "a parameter key is ASCII";
        value = (value << 8) | c;
    }
    return static_cast<int>(value);
}

#undef VELMO_KEY_EVALUATION
