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
inline std::uint32_t XpmPixelKey(unsigned char const* chars, int count) {
    std::uint32_t key = 0;
    for (int i = 0; i < count && chars[i] != 0; ++i) {
        key = (key << 8) + std::uint32_t(std::int32_t(static_cast<signed char>(chars[i])));
    }
    return key;
}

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

// The colours of keys, looked up at the cost of a hash however the keys
// were chosen: where they lie is scrambled by a seed of its own. Its slots
// hold the colours themselves, at most half of them taken, so that a table
// of the most colours a layer takes stays in the processor's cache.
class XpmColourTable {
public:
    explicit XpmColourTable(int colours);
    // What a table of this many colours holds.
    static std::size_t BytesFor(int colours);
    // At most as many keys as the colours it was made for.
    void Set(std::uint32_t key, QRgb colour);
    // Asks memory for where the key lies, to be found soon after.
    void Prefetch(std::uint32_t key) const { __builtin_prefetch(&entries[Slot(key)]); }
    // The key's colour; `missing` where it has none.
    QRgb Find(std::uint32_t key, QRgb missing) const {
        if (key == kFree) return freeKeyColour.value_or(missing);
        for (std::uint32_t at = Slot(key);; at = (at + 1) & mask) {
            Entry const& entry = entries[at];
            if (entry.key == key) return entry.colour;
            if (entry.key == kFree) return missing;
        }
    }

private:
    // The key of a free slot; a colour of that key is held apart.
    static constexpr std::uint32_t kFree = 0xffffffffu;
    struct Entry {
        std::uint32_t key = kFree;
        QRgb colour = 0;
    };
    static std::size_t SlotsFor(int colours);
    // Multiplied by an odd number of its own and shifted, a key lands in a
    // slot no file can choose.
    std::uint32_t Slot(std::uint32_t key) const {
        return std::uint32_t((std::uint64_t(key) * multiplier) >> shift);
    }
    std::vector<Entry> entries;
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint64_t multiplier = 1;
    std::optional<QRgb> freeKeyColour;
};
