#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace platform {

class RegularFile;

// A regular file's bytes as a walk over its markers, chunks or blocks asks
// for them: read a piece of kPieceBytes at a time, on from the piece held
// where the walk steps on from it, else from where the walk stands, so that
// however small its steps, a walk forward reads the bytes it passes once, in
// order, in a few reads a megabyte; a step of a piece or more is not read.
// What lies before the piece held is read again when asked for.
class ForwardReader {
public:
    static constexpr qint64 kPieceBytes = qint64{1} << 16;

    explicit ForwardReader(RegularFile const& file);

    // The size the file had when it was opened.
    qint64 Size() const { return size; }

    // Every byte held from offset on, at least `count` of them (up to
    // kPieceBytes) where the file has them, a piece being read where fewer
    // are held. Valid until the next call; empty past the end
    // or where the file cannot be read.
    std::span<unsigned char const> At(qint64 offset, qint64 count = 1) {
        if (offset >= start && offset + std::max<qint64>(count, 1) <= start + length) {
            return {piece.data() + (offset - start), std::size_t(start + length - offset)};
        }
        return Refill(offset, count);
    }
    // The byte at offset; none past the end, or where the file cannot be
    // read.
    std::optional<unsigned char> Byte(qint64 offset) {
        std::span<unsigned char const> const held = At(offset);
        if (held.empty()) return std::nullopt;
        return held.front();
    }
    // Where the first byte `value` lies from offset on; none before the end.
    std::optional<qint64> Find(qint64 offset, unsigned char value);
    // Copies count bytes from offset on into data, a piece or more read
    // straight into it: the count copied, fewer only where the file ends or
    // cannot be read.
    qint64 Read(qint64 offset, char* data, qint64 count) {
        if (count <= 0) return 0;
        if (offset >= start && offset + count <= start + length) {
            std::memcpy(data, piece.data() + (offset - start), std::size_t(count));
            return count;
        }
        return ReadOn(offset, data, count);
    }

private:
    // At() where the piece held falls short: reads the piece from offset
    // on, as far as the file has it, unless the file ends within the piece.
    std::span<unsigned char const> Refill(qint64 offset, qint64 count);
    // Read() where the piece held falls short.
    qint64 ReadOn(qint64 offset, char* data, qint64 count);
    bool Holds(qint64 offset) const { return offset >= start && offset < start + length; }

    RegularFile const& file;
    qint64 size;
    std::vector<unsigned char> piece;
    qint64 start = 0;
    qint64 length = 0;
};

}  // namespace platform
