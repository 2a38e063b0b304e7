#include "host/BmpRle.h"

#include <algorithm>
#include <cstring>

#include "platform/ForwardReader.h"

namespace {

// How often a caller hears how far the codes have been read.
constexpr qint64 kHeardEveryBytes = qint64{1} << 22;

// Where the codes stand: the next pixel, in rows as stored.
struct Place {
    int x = 0;
    int row = 0;
};

// A run of `count` pixels of one index (RLE8), or of two taking turns, the
// high half first (RLE4), cut at the end of its row.
void Run(unsigned char* line, int width, Place& at, int count, unsigned char code, bool nibbles) {
    int const n = std::min(count, width - at.x);
    if (n <= 0) return;
    unsigned char* const out = line + at.x;
    if (!nibbles) {
        std::memset(out, code, std::size_t(n));
    } else {
        unsigned char const pair[2] = {static_cast<unsigned char>(code >> 4),
                                       static_cast<unsigned char>(code & 15)};
        for (int i = 0; i < n; ++i) out[i] = pair[i & 1];
    }
    at.x += n;
}

// An absolute run of `count` indices as stored from `from` on (RLE4: two a
// byte, the high half first), cut at the end of its row.
void Absolute(unsigned char* line, int width, Place& at, int count, unsigned char const* from,
              bool nibbles) {
    int const n = std::min(count, width - at.x);
    if (n <= 0) return;
    unsigned char* const out = line + at.x;
    if (!nibbles) {
        std::memcpy(out, from, std::size_t(n));
    } else {
        for (int i = 0; i < n; ++i) out[i] = (i & 1) ? from[i / 2] & 15 : from[i / 2] >> 4;
    }
    at.x += n;
}

}  // namespace

bool DecodeBmpRle(platform::ForwardReader& bytes, BmpLayout const& layout,
                  std::span<unsigned char> indices, std::function<void(double read)> const& read) {
    int const width = layout.width;
    int const height = layout.height;
    bool const nibbles = layout.coding == BmpCoding::kRle4;
    qint64 const size = std::max<qint64>(bytes.Size(), 1);
    Place place;
    qint64 at = layout.start;
    qint64 heard = at;
    // The bytes the next code needs held at once.
    qint64 need = 2;
    for (;;) {
        if (read && at - heard >= kHeardEveryBytes) {
            read(double(at) / double(size));
            heard = at;
        }
        std::span<unsigned char const> const held = bytes.At(at, need);
        if (qint64(held.size()) < need) return false;
        unsigned char const* p = held.data();
        unsigned char const* const end = p + held.size();
        unsigned char* line = indices.data() + std::size_t(place.row) * std::size_t(width);
        for (;;) {
            if (end - p < 2) {
                need = 2;
                break;
            }
            unsigned char const count = p[0];
            unsigned char const code = p[1];
            if (count > 0) {
                Run(line, width, place, count, code, nibbles);
                p += 2;
                continue;
            }
            if (code == 0) {
                // The end of a row.
                place = {0, place.row + 1};
                if (place.row >= height) return true;
                line += width;
                p += 2;
                continue;
            }
            // The end of the bitmap.
            if (code == 1) return true;
            if (code == 2) {
                // A move right and up (down, as shown, for rows stored bottom
                // first), held within the picture.
                if (end - p < 4) {
                    need = 4;
                    break;
                }
                place.x = std::min(place.x + p[2], width - 1);
                place.row = std::min(place.row + p[3], height - 1);
                line = indices.data() + std::size_t(place.row) * std::size_t(width);
                p += 4;
                continue;
            }
            // Indices as they are, padded to an even count of bytes.
            int const stored = nibbles ? (code + 1) / 2 : code;
            int const padded = stored + (stored & 1);
            if (end - p < 2 + padded) {
                need = 2 + padded;
                break;
            }
            Absolute(line, width, place, code, p + 2, nibbles);
            p += 2 + padded;
        }
        at += p - held.data();
    }
}
