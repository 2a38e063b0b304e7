#pragma once

#include <QRgb>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An XPM picture's colour table as Qt's reader takes it: each line's key
// (its first characters) and the colour of its c key (else g, g4 or m),
// every word up to the next key run together, in lower case; "none"
// transparent, '#' and hex digits (a count not a multiple of three cut
// down, as an alpha ImageMagick writes), or one of X's names; a colour it
// cannot tell black. Keys are 32 bits of their characters, the last four
// alone counting; a key that repeats takes the last colour given it.

// The key a line of the table gives its colour: its characters up to the
// first zero byte, each shifted in.
std::uint32_t XpmTableKey(std::string_view chars);
// The key a pixel's characters (count of them, fewer at the end of a short
// row) are looked up by: the same, but for each byte taken as a signed
// char, so that a byte past 127 sets every bit above it and a pixel of such
// bytes finds no colour, as in Qt.
std::uint32_t XpmPixelKey(unsigned char const* chars, int count);

// What a line of the table gives: its key and its colour, alpha 255, or 0
// for "none".
struct XpmColourLine {
    std::uint32_t key = 0;
    QRgb colour = 0;
};

// Reads lines of the table, its words kept between lines.
class XpmColourReader {
public:
    explicit XpmColourReader(int charsPerPixel) : charsPerPixel(charsPerPixel) {}
    // None where the line has no key word with a colour after it, which Qt
    // refuses.
    std::optional<XpmColourLine> Read(std::string_view line);

private:
    // The words that key a colour, in any case, and any other.
    enum class KeyWord { kNone, kC, kG, kG4, kM, kS };
    struct Word {
        KeyWord key;
        std::size_t at;
        std::size_t length;
    };
    static KeyWord KeyWordOf(std::string_view word);

    int charsPerPixel;
    std::vector<Word> words;
    std::string colour;
};

// The colour numbers of keys, looked up at the cost of a hash however the
// keys were chosen: where they lie is scrambled by a seed of its own.
class XpmColourTable {
public:
    explicit XpmColourTable(int colours);
    // What a table of this many colours holds.
    static std::size_t BytesFor(int colours);
    void Set(std::uint32_t key, int number);
    // -1 where the key has no colour.
    int Find(std::uint32_t key) const {
        for (std::uint32_t at = Slot(key);; at = (at + 1) & mask) {
            Entry const& entry = entries[at];
            if (entry.number < 0 || entry.key == key) return entry.number;
        }
    }

private:
    struct Entry {
        std::uint32_t key = 0;
        std::int32_t number = -1;
    };
    static std::size_t SlotsFor(int colours);
    std::uint32_t Slot(std::uint32_t key) const {
        key ^= seed;
        key ^= key >> 16;
        key *= 0x85ebca6bu;
        key ^= key >> 13;
        key *= 0xc2b2ae35u;
        key ^= key >> 16;
        return key & mask;
    }
    std::vector<Entry> entries;
    std::uint32_t mask = 0;
    std::uint32_t seed = 0;
};
