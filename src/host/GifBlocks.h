#pragma once

#include <QtGlobal>
#include <optional>

#include "platform/ForwardReader.h"

// A GIF's blocks, walked over: its screen descriptor and each image's are
// followed by a colour table where their flags say so, and every extension
// and image's data is a run of sub-blocks, each led by its length.

// A colour table of 2^(n+1) colours, three bytes each, where the flags say
// there is one.
inline qint64 GifTableBytes(unsigned char flags) {
    return (flags & 0x80) != 0 ? qint64{3} << ((flags & 7) + 1) : 0;
}

// Where the run of sub-blocks from `at` on ends, past the empty one that
// ends it; none where the file ends first.
inline std::optional<qint64> AfterGifSubBlocks(platform::ForwardReader& bytes, qint64 at) {
    for (;;) {
        std::optional<unsigned char> const length = bytes.Byte(at);
        if (!length) return std::nullopt;
        at += 1 + *length;
        if (*length == 0) return at;
    }
}
