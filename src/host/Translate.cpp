/*
 * Copies an image into upright position without changing its samples. TurnedUpright sizes a new
 * buffer with UprightBounds and picks the sample type for Translate, which walks the target in
 * square tiles and steps through the source by a fixed pointer distance per pixel.
 */
#include "host/Translate.h"

#include <algorithm>

bool TurnsUpright(int orientation) {
    return orientation == 3 || orientation == 6 || orientation == 8;
}

// Quarter turns swap the sides: 300 by 200 becomes 200 by 300.
IntRect UprightBounds(IntRect const& bounds, int orientation) {
    bool const sideways = orientation == 6 || orientation == 8;
    return sideways ? IntRect(0, 0, bounds.Height(), bounds.Width())
                    : IntRect(0, 0, bounds.Width(), bounds.Height());
}

// Each upright row is a walk through the source: along a source column for
// the quarter turns, backwards along a source row for the half turn. Square
// tiles keep the columns' cache lines in use while neighbouring rows read them.
template <class T>
void Translate(ZkImageBuffer const& source, ZkImageBuffer& target, int orientation) {
    constexpr int kTile = 64;
    int const w = source.bounds.Width();
    int const h = source.bounds.Height();
    int const channels = source.channels;
    // Counted in samples, not bytes, because it is added to T pointers.
    std::ptrdiff_t const row = source.rowBytes / static_cast<std::ptrdiff_t>(sizeof(T));
    std::ptrdiff_t step = -channels;
    if (orientation == 6) step = -row;
    if (orientation == 8) step = row;
    // Finds the source pixel that begins upright row y. For a source 3 wide and 2 high, row 0
    // begins at (0, 1) and goes up for orientation 6, at (2, 0) and goes down for 8, and at (2, 1)
    // and goes left for 3.
    auto const rowStart = [&](int y) {
        int const x = orientation == 6 ? y : w - 1 - (orientation == 8 ? y : 0);
        int const oldY = orientation == 6 ? h - 1 : orientation == 8 ? 0 : h - 1 - y;
        return reinterpret_cast<T const*>(
            source.PixelAddress(source.bounds.left + x, source.bounds.top + oldY));
    };
    int const width = target.bounds.Width();
    int const height = target.bounds.Height();
    for (int top = 0; top < height; top += kTile) {
        for (int left = 0; left < width; left += kTile) {
            int const right = std::min(left + kTile, width);
            for (int y = top; y < std::min(top + kTile, height); ++y) {
                T* out = reinterpret_cast<T*>(
                    target.PixelAddress(target.bounds.left + left, target.bounds.top + y));
                // A tile joins the walk left pixels in: with orientation 6 and left 64, it begins
                // 64 source rows above the bottom one.
                T const* in = rowStart(y) + left * step;
                for (int x = left; x < right; ++x, out += channels, in += step) {
                    for (int c = 0; c < channels; ++c) out[c] = in[c];
                }
            }
        }
    }
}

// The template's body is in this file alone, so other files can link only to the sample types
// instantiated here.
template void Translate<unsigned char>(ZkImageBuffer const&, ZkImageBuffer&, int);
template void Translate<unsigned short>(ZkImageBuffer const&, ZkImageBuffer&, int);

std::shared_ptr<ZkImageBuffer> TurnedUpright(ZkImageBuffer const& source, int orientation) {
    auto turned = std::make_shared<ZkImageBuffer>(UprightBounds(source.bounds, orientation),
                                                  source.channelBytes, source.channels);
    if (source.channelBytes == 2) {
        Translate<unsigned short>(source, *turned, orientation);
    } else {
        Translate<unsigned char>(source, *turned, orientation);
    }
    return turned;
}
