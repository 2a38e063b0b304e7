/*
 * Hands out a BMP's pixels one row a call, the top row first, as gray, RGB or RGBA bytes. Opening
 * either makes sure the file is long enough for its stored rows or decodes an RLE bitmap whole
 * into indices. Next then turns the shown row's number into the stored one's, takes that row from
 * a block read from the file or from the indices, and converts it into a buffer used again for the
 * next row. The state only refers to the file, so the file must outlive the stream.
 */
#include "host/BmpRows.h"

#include <algorithm>
#include <span>
#include <vector>

#include "host/BmpLayout.h"
#include "host/BmpPixels.h"
#include "host/BmpRle.h"
#include "platform/ForwardReader.h"
#include "platform/RegularFile.h"

namespace {

// Rows stored are read this many bytes at a time, or a row where one is
// longer.
constexpr qint64 kBlockBytes = qint64{1} << 20;

// An RLE bitmap counts one byte a pixel even at 4 bits: 100 x 50 gives 5000.
BmpShape ShapeOf(BmpLayout const& layout) {
    bool const rle = layout.coding != BmpCoding::kRows;
    return {.width = layout.width,
            .height = layout.height,
            .alpha = layout.alpha,
            .gray = layout.gray,
            .wholeBytes = rle ? std::size_t(layout.width) * std::size_t(layout.height) : 0};
}

}  // namespace

std::optional<BmpShape> BmpFileShape(platform::RegularFile const& file) {
    std::optional<BmpLayout> const layout = ReadBmpLayout(file);
    if (!layout) return std::nullopt;
    return ShapeOf(*layout);
}

struct BmpRowStream::State {
    State(platform::RegularFile const& file, BmpLayout const& layout)
        : file(file), layout(layout), shape(ShapeOf(layout)), colours(ColoursOf(layout)) {
        // A mask of 0x7c00 gets shift 10 and scale 256 / 32 = 8, so its largest value, 31, becomes
        // 248. An empty mask gives 0 for every pixel.
        for (int i = 0; i < 4; ++i) fields[std::size_t(i)] = BmpField(layout.masks[std::size_t(i)]);
    }

    // Never 2 for a layout read from headers: gray comes only with a palette, alpha only with 16
    // or 32 bits.
    int Components() const { return (shape.gray ? 1 : 3) + (shape.alpha ? 1 : 0); }

    // The stored row `row` (0 the first stored), read with the block of rows
    // that follows it in the order they are asked for; null where the file
    // no longer holds it.
    unsigned char const* StoredRow(int row) {
        if (row < first || row >= first + count) {
            // Rows of 3000 bytes come 349 at a time; a row longer than a block still comes whole.
            int const rows =
                int(std::clamp<qint64>(kBlockBytes / layout.rowBytes, 1, layout.height));
            // Rows stored bottom first are asked for in falling order, so the block ends at `row`:
            // of 1000 rows, 999 brings in 651 to 999, and 650 the block before.
            first = layout.topDown ? row : std::max(row - rows + 1, 0);
            count = std::min(rows, layout.height - first);
            qint64 const bytes = qint64{count} * layout.rowBytes;
            block.resize(std::size_t(bytes));
            if (file.ReadAt(layout.start + qint64{first} * layout.rowBytes,
                            reinterpret_cast<char*>(block.data()), bytes) != bytes) {
                // The block may be half overwritten, so no row may be taken from it until a read
                // succeeds.
                count = 0;
                return nullptr;
            }
        }
        return block.data() + std::size_t(row - first) * std::size_t(layout.rowBytes);
    }

    void Convert(unsigned char const* in, unsigned char* out) const {
        int const width = layout.width;
        // Decoded RLE indices take a byte each, so RLE4 belongs here and not with the packed 4
        // bits below.
        if (layout.coding != BmpCoding::kRows || layout.bits == 8) {
            return shape.gray ? FromIndices<1>(in, width, colours, out)
                              : FromIndices<3>(in, width, colours, out);
        }
        switch (layout.bits) {
            case 1:
                return shape.gray ? FromBits<1>(in, width, colours, out)
                                  : FromBits<3>(in, width, colours, out);
            case 4:
                return shape.gray ? FromNibbles<1>(in, width, colours, out)
                                  : FromNibbles<3>(in, width, colours, out);
            case 16:
                return shape.alpha ? FromFields<2, true>(in, width, fields, out)
                                   : FromFields<2, false>(in, width, fields, out);
            case 24:
                return FromBgr(in, width, out);
            default:
                return shape.alpha ? FromFields<4, true>(in, width, fields, out)
                                   : FromFields<4, false>(in, width, fields, out);
        }
    }

    platform::RegularFile const& file;
    BmpLayout const layout;
    BmpShape const shape;
    BmpColours const colours;
    std::array<BmpField, 4> fields;
    // An RLE bitmap's indices, rows as stored.
    std::vector<unsigned char> indices;
    // Rows as stored, from `first` on.
    std::vector<unsigned char> block;
    int first = 0;
    int count = 0;
    std::vector<unsigned char> row;
    int next = 0;
};

std::unique_ptr<BmpRowStream> BmpRowStream::Open(platform::RegularFile const& file,
                                                 qint64 pixelsAtMost,
                                                 std::function<void(double read)> const& heard,
                                                 std::size_t wholeBytesAtMost) {
    std::optional<BmpLayout> const layout = ReadBmpLayout(file);
    // Multiplied in 64 bits, as 65536 x 65536 would already overflow an int. Both limits are
    // checked before the indices are allocated.
    if (!layout || qint64{layout->width} * layout->height > pixelsAtMost ||
        ShapeOf(*layout).wholeBytes > wholeBytesAtMost) {
        return nullptr;
    }
    return Open(file, *layout, heard);
}

std::unique_ptr<BmpRowStream> BmpRowStream::Open(platform::RegularFile const& file,
                                                 BmpLayout const& layout,
                                                 std::function<void(double read)> const& heard) {
    auto state = std::make_unique<State>(file, layout);
    if (layout.coding == BmpCoding::kRows) {
        // Dividing avoids a product of height and row bytes that could overflow: 299999 bytes left
        // hold 99 rows of 3000, too few for 100.
        if (layout.start > file.Size() ||
            (file.Size() - layout.start) / layout.rowBytes < layout.height) {
            return nullptr;
        }
    } else {
        // The decoder skips pixels without writing them, so the zeros must be in place first.
        state->indices.assign(state->shape.wholeBytes, 0);
        platform::ForwardReader bytes(file);
        if (!DecodeBmpRle(bytes, layout, state->indices, heard)) return nullptr;
    }
    state->row.resize(std::size_t(layout.width) * std::size_t(state->Components()));
    return std::unique_ptr<BmpRowStream>(new BmpRowStream(std::move(state)));
}

BmpRowStream::BmpRowStream(std::unique_ptr<State> state) : state(std::move(state)) {}

// Defined here because State is incomplete in the header.
BmpRowStream::~BmpRowStream() = default;

int BmpRowStream::Width() const {
    return state->layout.width;
}

int BmpRowStream::Height() const {
    return state->layout.height;
}

int BmpRowStream::Components() const {
    return state->Components();
}

unsigned char const* BmpRowStream::Next() {
    State& s = *state;
    if (s.next >= s.layout.height) return nullptr;
    // With 3 rows stored bottom first, the first call takes stored row 2.
    int const stored = s.layout.topDown ? s.next : s.layout.height - 1 - s.next;
    unsigned char const* in = nullptr;
    if (s.layout.coding == BmpCoding::kRows) {
        in = s.StoredRow(stored);
        // `next` stays as it is, so another call tries the same row again.
        if (!in) return nullptr;
    } else {
        in = s.indices.data() + std::size_t(stored) * std::size_t(s.layout.width);
    }
    s.Convert(in, s.row.data());
    ++s.next;
    return s.row.data();
}
