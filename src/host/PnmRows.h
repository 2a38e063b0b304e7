#pragma once

#include <memory>
#include <optional>

namespace platform {
class RegularFile;
}

// Gray and colour portable pictures (PGM and PPM, as text or raw, of any
// maxval up to 65535) read by the project's own reader, row by row as their
// reader asks, their samples as Qt's reader and the conversion of its
// pictures would hand them: gray for a PGM, RGB for a PPM, each sample
// brought to 8 bits as Qt brings it (a PGM's by the maxval alone, a PPM's
// through 16 bits), a text sample past the maxval wrapped as Qt wraps it.
// The header is read as Qt reads it: its comments, whitespace and the one
// byte that ends it; bitmaps (PBM) are no picture here.

struct PnmShape {
    int width = 0;
    int height = 0;
    bool gray = false;
};

// The shape a PGM or PPM file's header declares; none where it is no such
// file or its header is one Qt refuses.
std::optional<PnmShape> PnmFileShape(platform::RegularFile const& file);

// A file that PnmFileShape takes, read a row at a time from the top as its
// reader asks, its bytes once, forward, a piece at a time: nothing of it is
// held whole. The file stays open while the stream lives. Memory short is
// thrown (std::bad_alloc).
class PnmRowStream {
public:
    // None for any other file, and a raw one that does not hold its rows.
    static std::unique_ptr<PnmRowStream> Open(platform::RegularFile const& file);
    ~PnmRowStream();
    PnmRowStream(PnmRowStream const&) = delete;
    PnmRowStream& operator=(PnmRowStream const&) = delete;

    int Width() const;
    int Height() const;
    // Gray or RGB: 1 or 3.
    int Components() const;
    // The next row, valid until the next call; null where the file ends
    // before it (or a text sample is no number), and past the last row.
    unsigned char const* Next();

private:
    struct State;
    explicit PnmRowStream(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};
