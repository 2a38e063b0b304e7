#pragma once

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The most bytes the body of one JPEG marker holds: its two-byte length
// counts itself.
inline constexpr qsizetype kJpegMaxMarkerBody = 65533;

// A marker's body in pieces, to be written one after another.
using JpegMarkerBody = std::vector<std::string_view>;

// Calls segment(marker, bytes, body) for every marker segment of a JPEG file
// in memory before its image data: its marker code, its bytes from the
// marker on, and its body after the length. Bytes between segments are
// passed over, as libjpeg passes over them. A false from segment ends the walk.
template <class Segment>
void ForEachJpegHeaderSegment(std::string_view file, Segment const& segment) {
    auto const byte = [file](std::size_t at) { return std::uint8_t(file[at]); };
    if (file.size() < 2 || byte(0) != 0xff || byte(1) != 0xd8) return;
    std::size_t at = 2;
    for (;;) {
        while (at < file.size() && byte(at) != 0xff) ++at;
        while (at < file.size() && byte(at) == 0xff) ++at;
        if (at >= file.size()) return;
        std::size_t const start = at - 1;
        int const marker = byte(at++);
        // A 0 after 0xFF is no marker; image data ends the header.
        if (marker == 0) continue;
        if (marker == 0xda || marker == 0xd9) return;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) continue;
        if (at + 2 > file.size()) return;
        std::size_t const length = std::size_t(byte(at)) << 8 | byte(at + 1);
        if (length < 2 || at + length > file.size()) return;
        if (!segment(marker, file.substr(start, at + length - start),
                     file.substr(at + 2, length - 2))) {
            return;
        }
        at += length;
    }
}
