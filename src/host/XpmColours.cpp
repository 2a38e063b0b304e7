/*
 * Turns lines of an XPM colour table into keys and colours and keeps them in an open-addressed
 * hash table. A line is cut into its key and words, the words after the preferred key word are
 * joined, and the result is resolved as hex digits, a name or transparent. Storing a colour probes
 * from the same slot as the header's lookup, so both must step alike.
 */
#include "host/XpmColours.h"

#include <QColor>
#include <QLatin1StringView>
#include <QRandomGenerator>
#include <algorithm>
#include <bit>

#include "host/XpmColourNames.h"

namespace {

// Whitespace as Qt's byte arrays tell it.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The colour a value names: hex digits or one of X's names, each up to its
// first zero byte; black where it names none.
QRgb ColourOf(std::string& value) {
    // Three digits in four are kept: #rrggbbaa has 8, so 8 / 4 * 3 + 1 leaves the 7 characters of
    // #rrggbb.
    if (value[0] == '#' && (value.size() - 1) % 3 != 0) {
        value.resize((value.size() - 1) / 4 * 3 + 1);
    }
    char const* const text = value.c_str();
    if (value[0] == '#') {
        QColor const colour = QColor::fromString(QLatin1StringView(text));
        return colour.isValid() ? colour.rgb() : qRgb(0, 0, 0);
    }
    // The name's colour comes with alpha 0, so the OR makes it opaque; an unknown word ends as
    // opaque black.
    return 0xff000000u | XpmNamedColour(text).value_or(0);
}

}  // namespace

XpmColourReader::KeyWord XpmColourReader::KeyWordOf(std::string_view word) {
    if (word.size() == 1) {
        switch (Lower(word[0])) {
            case 'c':
                return KeyWord::kC;
            case 'g':
                return KeyWord::kG;
            case 'm':
                return KeyWord::kM;
            // Read never seeks this one, but it must still end the colour before it: "c red s
            // edge" gives red.
            case 's':
                return KeyWord::kS;
            default:
                return KeyWord::kNone;
        }
    }
    return word.size() == 2 && Lower(word[0]) == 'g' && word[1] == '4' ? KeyWord::kG4
                                                                       : KeyWord::kNone;
}

std::uint32_t XpmTableKey(std::string_view chars) {
    std::uint32_t key = 0;
    for (char const c : chars) {
        if (c == '\0') break;
        key = (key << 8) + static_cast<unsigned char>(c);
    }
    return key;
}

std::optional<XpmColourLine> XpmColourReader::Read(std::string_view line) {
    std::size_t const keyLength = std::min(line.size(), std::size_t(charsPerPixel));
    // The key is cut off by count before the split, as it may itself hold spaces.
    std::string_view const rest = line.substr(keyLength);
    words.clear();
    for (std::size_t at = 0; at < rest.size();) {
        while (at < rest.size() && IsSpace(rest[at])) ++at;
        std::size_t end = at;
        while (end < rest.size() && !IsSpace(rest[end])) ++end;
        if (end > at) words.push_back({KeyWordOf(rest.substr(at, end - at)), at, end - at});
        at = end;
    }
    auto keyWord = words.end();
    for (KeyWord const sought : {KeyWord::kC, KeyWord::kG, KeyWord::kG4, KeyWord::kM}) {
        keyWord = std::find_if(words.begin(), words.end(),
                               [&](Word const& word) { return word.key == sought; });
        if (keyWord != words.end()) break;
    }
    if (keyWord == words.end()) return std::nullopt;
    colour.clear();
    for (auto word = keyWord + 1; word != words.end() && word->key == KeyWord::kNone; ++word) {
        for (char const c : rest.substr(word->at, word->length)) colour += Lower(c);
    }
    // "c m white" ends here: c is found first and has no colour, and m is not tried instead.
    if (colour.empty()) return std::nullopt;
    XpmColourLine read{XpmTableKey(line.substr(0, keyLength)), 0};
    if (colour != "none") read.colour = ColourOf(colour);
    return read;
}

std::size_t XpmColourTable::SlotsFor(int colours) {
    // At most half full, so that a search that finds nothing ends soon.
    return std::bit_ceil(std::max<std::size_t>(2 * std::size_t(std::max(colours, 1)), 16));
}

std::size_t XpmColourTable::BytesFor(int colours) {
    return SlotsFor(colours) * sizeof(Entry);
}

// For 100 colours there are 256 slots, so the shift is 56 and the product's top 8 bits pick the
// slot. The entries must stay declared before mask and shift, which are worked out from their
// size.
XpmColourTable::XpmColourTable(int colours)
    : entries(SlotsFor(colours)),
      mask(std::uint32_t(entries.size() - 1)),
      shift(64 - std::countr_zero(entries.size())),
      multiplier(QRandomGenerator::global()->generate64() | 1) {}

void XpmColourTable::Set(std::uint32_t key, QRgb colour) {
    if (key == kFree) {
        freeKeyColour = colour;
        return;
    }
    // The search ends because at least half the slots stay free while the caller keeps to the
    // promised number of keys.
    for (std::uint32_t at = Slot(key);; at = (at + 1) & mask) {
        Entry& entry = entries[at];
        if (entry.key == kFree || entry.key == key) {
            entry = {key, colour};
            return;
        }
    }
}
