#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The most bytes the body of one JPEG marker holds: its two-byte length
// counts itself.
inline constexpr qsizetype kJpegMaxMarkerBody = 65533;

// Bytes held by a QByteArray, seen as they lie.
inline std::string_view JpegBytesView(QByteArray const& bytes) {
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

// A marker's body in pieces, to be written one after another.
using JpegMarkerBody = std::vector<std::string_view>;

// A marker segment before a JPEG file's image data: its marker code, where
// it starts (at its marker) and where its body lies (after its length).
struct JpegSegment {
    int marker = 0;
    std::uint64_t start = 0;
    std::uint64_t body = 0;
    std::uint64_t length = 0;
};

// Calls segment(JpegSegment) for every marker segment of a JPEG file before
// its image data, reading it through bytes: bytes.At(offset, count) gives
// up to count bytes there, fewer at the end, and bytes.Size() the file's size. Bytes between
// segments are passed over, as libjpeg passes over them; bodies are not read. A false from segment
// ends the walk.
template <class Bytes, class Segment>
void ForEachJpegHeaderSegment(Bytes& bytes, Segment const& segment) {
    auto const byte = [&bytes](std::uint64_t at) {
        std::string_view const b = bytes.At(at, 1);
        return b.empty() ? -1 : int(std::uint8_t(b[0]));
    };
    if (byte(0) != 0xff || byte(1) != 0xd8) return;
    std::uint64_t at = 2;
    for (;;) {
        int b = 0;
        while ((b = byte(at)) >= 0 && b != 0xff) ++at;
        while ((b = byte(at)) == 0xff) ++at;
        if (b < 0) return;
        std::uint64_t const start = at - 1;
        ++at;
        // A 0 after 0xFF is no marker; image data ends the header.
        if (b == 0) continue;
        if (b == 0xda || b == 0xd9) return;
        if (b == 0x01 || (b >= 0xd0 && b <= 0xd8)) continue;
        std::string_view const length = bytes.At(at, 2);
        if (length.size() < 2) return;
        std::uint64_t const n =
            std::uint64_t(std::uint8_t(length[0])) << 8 | std::uint8_t(length[1]);
        // A length that counts not even itself is stepped past, as libjpeg
        // steps past it in the segments it passes over or saves.
        if (n < 2) {
            at += 2;
            continue;
        }
        if (at + n > bytes.Size()) return;
        if (!segment(JpegSegment{b, start, at + 2, n - 2})) return;
        at += n;
    }
}

// A JPEG file in memory as bytes to walk.
struct JpegBytesInMemory {
    std::string_view file;
    std::uint64_t Size() const { return file.size(); }
    std::string_view At(std::uint64_t offset, std::size_t count) const {
        return offset < file.size() ? file.substr(std::size_t(offset), count) : std::string_view();
    }
};
