#include "host/XpmRows.h"

#include <QRgb>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/XpmColours.h"
#include "platform/ForwardReader.h"
#include "platform/RegularFile.h"

namespace {

// Qt takes no side longer, no more colours and no more characters a pixel.
constexpr int kSideAtMost = 32767;
constexpr int kQtColoursAtMost = 64 * 64 * 64 * 64;
constexpr int kCharsPerPixelAtMost = 15;
// No real file has a longer first string or line of its colour table (a
// few dozen bytes); a file that has is refused rather than read at length
// for every colour.
constexpr std::size_t kLineBytesAtMost = 1024;

// The quoted strings of a file one after another from its start, as Qt's
// reader takes them: whatever lies between two quotes, nothing escaped.
class XpmStrings {
public:
    explicit XpmStrings(platform::RegularFile const& file) : bytes(file) {}

    // The next string, its first keep bytes at most, into text; false where
    // the file ends before it closes, or where it is longer and `longer`
    // does not take it.
    bool Next(std::string& text, std::size_t keep, bool longer) {
        std::optional<qint64> const open = bytes.Find(at, '"');
        if (!open) return false;
        std::optional<qint64> const close = bytes.Find(*open + 1, '"');
        if (!close) return false;
        qint64 const length = *close - *open - 1;
        if (!longer && length > qint64(keep)) return false;
        qint64 const kept = std::min(length, qint64(keep));
        text.resize(std::size_t(kept));
        at = *close + 1;
        return bytes.Read(*open + 1, text.data(), kept) == kept;
    }

private:
    platform::ForwardReader bytes;
    qint64 at = 0;
};

bool IsXpm(platform::RegularFile const& file) {
    char head[6] = {};
    return file.ReadAt(0, head, sizeof head) == qint64(sizeof head) &&
           std::memcmp(head, "/* XPM", sizeof head) == 0;
}

std::optional<XpmValues> ReadValues(platform::RegularFile const& file, XpmStrings& strings) {
    std::string first;
    if (!IsXpm(file) || !strings.Next(first, kLineBytesAtMost, false)) return std::nullopt;
    XpmValues v;
    if (std::sscanf(first.c_str(), "%d %d %d %d", &v.width, &v.height, &v.colours,
                    &v.charsPerPixel) < 4 ||
        v.width <= 0 || v.width > kSideAtMost || v.height <= 0 || v.height > kSideAtMost ||
        v.colours <= 0 || v.colours > kQtColoursAtMost || v.charsPerPixel <= 0 ||
        v.charsPerPixel > kCharsPerPixelAtMost) {
        return std::nullopt;
    }
    return v;
}

// The colour table, and the colour of a pixel it has none for.
struct XpmTable {
    explicit XpmTable(int colours) : keys(colours) {}

    XpmColourTable keys;
    QRgb missing = 0;
    bool alpha = false;
    bool gray = false;
};

std::optional<XpmTable> ReadTable(XpmStrings& strings, XpmValues const& values, int coloursAtMost) {
    if (values.colours > coloursAtMost || values.colours > qint64{values.width} * values.height) {
        return std::nullopt;
    }
    XpmTable table(values.colours);
    // Up to 256 colours, Qt holds the picture as indices into the table:
    // a pixel without a colour takes the first, and the picture is gray
    // where the table is the grays of its indices.
    bool const indexed = values.colours <= 256;
    table.gray = indexed;
    XpmColourReader reader(values.charsPerPixel);
    std::string line;
    for (int number = 0; number < values.colours; ++number) {
        if (!strings.Next(line, kLineBytesAtMost, false)) return std::nullopt;
        std::optional<XpmColourLine> const read = reader.Read(line);
        if (!read) return std::nullopt;
        table.keys.Set(read->key, read->colour);
        if (number == 0 && indexed) table.missing = read->colour;
        table.alpha = table.alpha || qAlpha(read->colour) != 255;
        table.gray = table.gray && read->colour == qRgb(number, number, number);
    }
    return table;
}

// The keys of a row's pixels its text holds.
void KeysOf(std::string const& text, XpmValues const& values, std::vector<std::uint32_t>& keys) {
    auto const* const chars = reinterpret_cast<unsigned char const*>(text.data());
    std::size_t const cpp = std::size_t(values.charsPerPixel);
    keys.clear();
    for (std::size_t at = 0; at < text.size() && keys.size() < std::size_t(values.width);
         at += cpp) {
        keys.push_back(XpmPixelKey(chars + at, int(std::min(cpp, text.size() - at))));
    }
}

// A row's pixels of their keys, Channels samples each; those its text
// lacks take the colour of a missing key. Where the key of a pixel a little
// further on lies is asked of memory before each pixel's is looked up, so
// that the misses of a table larger than the processor's nearer caches
// overlap rather than follow one another.
template <int Channels>
void ToRow(std::vector<std::uint32_t> const& keys, XpmValues const& values, XpmTable const& table,
           unsigned char* out) {
    // Pixels of a colour often follow one another: the last is kept.
    std::uint32_t lastKey = 0;
    QRgb last = table.keys.Find(lastKey, table.missing);
    constexpr std::size_t kAhead = 48;
    for (std::size_t x = 0; x < std::size_t(values.width); ++x, out += Channels) {
        if (x + kAhead < keys.size()) table.keys.Prefetch(keys[x + kAhead]);
        QRgb c = table.missing;
        if (x < keys.size()) {
            if (keys[x] != lastKey) {
                lastKey = keys[x];
                last = table.keys.Find(lastKey, table.missing);
            }
            c = last;
        }
        if constexpr (Channels == 1) {
            out[0] =
                static_cast<unsigned char>((11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) >> 5);
        } else {
            out[0] = static_cast<unsigned char>(qRed(c));
            out[1] = static_cast<unsigned char>(qGreen(c));
            out[2] = static_cast<unsigned char>(qBlue(c));
            if constexpr (Channels == 4) out[3] = static_cast<unsigned char>(qAlpha(c));
        }
    }
}

}  // namespace

std::optional<XpmValues> XpmFileValues(platform::RegularFile const& file) {
    XpmStrings strings(file);
    return ReadValues(file, strings);
}

std::optional<XpmShape> XpmFileShape(platform::RegularFile const& file, int coloursAtMost) {
    XpmStrings strings(file);
    std::optional<XpmValues> const values = ReadValues(file, strings);
    if (!values) return std::nullopt;
    std::optional<XpmTable> const table = ReadTable(strings, *values, coloursAtMost);
    if (!table) return std::nullopt;
    return XpmShape{.width = values->width,
                    .height = values->height,
                    .alpha = table->alpha,
                    .gray = table->gray,
                    .wholeBytes = XpmColourTable::BytesFor(values->colours)};
}

struct XpmRowStream::State {
    State(platform::RegularFile const& file) : strings(file) {}

    int Components() const { return table->gray ? 1 : (table->alpha ? 4 : 3); }

    XpmStrings strings;
    XpmValues values;
    std::optional<XpmTable> table;
    std::string text;
    std::vector<std::uint32_t> keys;
    std::vector<unsigned char> row;
    int next = 0;
};

std::unique_ptr<XpmRowStream> XpmRowStream::Open(platform::RegularFile const& file,
                                                 int coloursAtMost, std::size_t wholeBytesAtMost) {
    auto state = std::make_unique<State>(file);
    std::optional<XpmValues> const values = ReadValues(file, state->strings);
    if (!values || XpmColourTable::BytesFor(values->colours) > wholeBytesAtMost) return nullptr;
    state->values = *values;
    state->table = ReadTable(state->strings, *values, coloursAtMost);
    if (!state->table) return nullptr;
    state->row.resize(std::size_t(values->width) * std::size_t(state->Components()));
    return std::unique_ptr<XpmRowStream>(new XpmRowStream(std::move(state)));
}

XpmRowStream::XpmRowStream(std::unique_ptr<State> state) : state(std::move(state)) {}

XpmRowStream::~XpmRowStream() = default;

int XpmRowStream::Width() const {
    return state->values.width;
}

int XpmRowStream::Height() const {
    return state->values.height;
}

int XpmRowStream::Components() const {
    return state->Components();
}

unsigned char const* XpmRowStream::Next() {
    State& s = *state;
    if (s.next >= s.values.height) return nullptr;
    std::size_t const rowChars = std::size_t(s.values.width) * std::size_t(s.values.charsPerPixel);
    if (!s.strings.Next(s.text, rowChars, true)) {
        s.next = s.values.height;
        return nullptr;
    }
    KeysOf(s.text, s.values, s.keys);
    switch (s.Components()) {
        case 1:
            ToRow<1>(s.keys, s.values, *s.table, s.row.data());
            break;
        case 3:
            ToRow<3>(s.keys, s.values, *s.table, s.row.data());
            break;
        default:
            ToRow<4>(s.keys, s.values, *s.table, s.row.data());
    }
    ++s.next;
    return s.row.data();
}
