#include "platform/ForwardReader.h"

#include <algorithm>
#include <cstring>

#include "platform/RegularFile.h"

namespace platform {

ForwardReader::ForwardReader(RegularFile const& file)
    : file(file), size(file.Size()), piece(std::size_t(kPieceBytes)) {}

std::span<unsigned char const> ForwardReader::Refill(qint64 offset, qint64 count) {
    if (offset < 0 || offset >= size) return {};
    qint64 const wanted = std::clamp<qint64>(count, 1, std::min(kPieceBytes, size - offset));
    qint64 const end = start + length;
    // A walk that steps on from the piece held reads on from its end, what
    // it still needs of that piece kept, and one that steps a little beyond
    // it reads the bytes between too: a walk forward reads every byte once,
    // in order, each read told once to whoever hears the file's reads.
    qint64 kept = 0;
    if (Holds(offset)) {
        kept = end - offset;
        std::memmove(piece.data(), piece.data() + (offset - start), std::size_t(kept));
        start = offset;
    } else if (offset >= end && length > 0 && offset + wanted - end <= kPieceBytes) {
        start = end;
    } else {
        start = offset;
    }
    length = kept;
    qint64 const bytes = std::min(kPieceBytes, size - start);
    while (length < bytes) {
        qint64 const got = file.ReadAt(
            start + length, reinterpret_cast<char*>(piece.data()) + length, bytes - length);
        if (got <= 0) break;
        length += got;
    }
    if (!Holds(offset)) return {};
    return {piece.data() + (offset - start), std::size_t(start + length - offset)};
}

std::optional<qint64> ForwardReader::Find(qint64 offset, unsigned char value) {
    for (qint64 at = offset;;) {
        std::span<unsigned char const> const held = At(at);
        if (held.empty()) return std::nullopt;
        if (auto const* found =
                static_cast<unsigned char const*>(std::memchr(held.data(), value, held.size()))) {
            return at + (found - held.data());
        }
        at += qint64(held.size());
    }
}

qint64 ForwardReader::ReadOn(qint64 offset, char* data, qint64 count) {
    qint64 done = 0;
    while (done < count) {
        qint64 const at = offset + done;
        qint64 const left = count - done;
        if (!Holds(at) && left >= kPieceBytes) {
            qint64 const got = file.ReadAt(at, data + done, left);
            if (got <= 0) break;
            done += got;
            continue;
        }
        std::span<unsigned char const> const held = At(at);
        if (held.empty()) break;
        qint64 const copied = std::min(left, qint64(held.size()));
        std::memcpy(data + done, held.data(), std::size_t(copied));
        done += copied;
    }
    return done;
}

}  // namespace platform
