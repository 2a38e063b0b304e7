#pragma once

#include <functional>
#include <memory>

#include "imaging/Image.h"
#include "imaging/IntRect.h"

namespace ZkImageUtils {

// How a sinc scale is worked: along both directions, or along one only with
// the other taken as it is (its extent the same in srcRect and dstRect), with
// the kernel of a whole scale given by its sizes. A picture scaled so along
// one direction and then along the other, with the kernel of the scale of
// both, has that scale's samples within one step each: the first pass rounds
// its samples to the sample type, which the second then weighs.
struct SincPass {
    enum Direction { kBoth, kHorizontal, kVertical };
    Direction direction = kBoth;
    // The source and destination of the scale whose kernel it works with;
    // empty: srcRect and dstRect.
    IntRect kernelSource;
    IntRect kernelDestination;
};

// Scales a picture whose rows come one at a time, top to bottom, onto a
// region of its destination as ScaleImage with kInterpolateSinc scales the
// whole picture at once: the same samples, while only the filtered rows that
// the taps of the next destination rows read are held, never the picture.
// The picture has sourceBounds and `channels` samples a pixel, as the
// destination; srcRect and dstRect give the scale as for ScaleImage. Each
// destination row of the region is written as soon as its last source row
// has come. A pass along one direction (SincPass) is worked the same way.
template <class T>
class SincScaleAsRowsCome {
public:
    // Where destination row y of the region goes: the region's width of
    // pixels, `channels` samples each.
    using RowAt = std::function<T*(int y)>;

    // Onto the whole of dst (its bounds the region).
    SincScaleAsRowsCome(Image<T>& dst, IntRect const& sourceBounds, int channels,
                        IntRect const& srcRect, IntRect const& dstRect, SincPass const& pass = {});
    SincScaleAsRowsCome(IntRect const& region, RowAt rowAt, IntRect const& sourceBounds,
                        int channels, IntRect const& srcRect, IntRect const& dstRect,
                        SincPass const& pass = {});
    ~SincScaleAsRowsCome();
    SincScaleAsRowsCome(SincScaleAsRowsCome const&) = delete;
    SincScaleAsRowsCome& operator=(SincScaleAsRowsCome const&) = delete;

    // Takes the next source row: sourceBounds' width of pixels, `channels`
    // samples each. Rows past the last are ignored.
    void Push(T const* row);
    // The same, given only its columns from FirstColumnRead to
    // LastColumnRead, counted from the source's left edge: the only ones the
    // region's taps read.
    void PushColumns(T const* columns);
    int FirstColumnRead() const;
    int LastColumnRead() const;
    // Passes over the next `count` source rows, but never past
    // FirstRowRead: no row of the region reads them.
    void Skip(int count);
    // The source rows taken or passed over so far.
    int RowsTaken() const;
    // The first and last source rows, from the top of the source, that the
    // region's rows read: rows before the first may be passed over, rows
    // after the last need not come.
    int FirstRowRead() const;
    int LastRowRead() const;
    // Whether every row of the region is written.
    bool Finished() const;
    // The most bytes it holds at once for a region `width` pixels wide of
    // pictures scaled by `rowsPerRow` source rows a destination row.
    static std::size_t BytesAtMost(int width, int channels, double rowsPerRow);

private:
    struct State;
    std::unique_ptr<State> state;
};

extern template class SincScaleAsRowsCome<unsigned char>;
extern template class SincScaleAsRowsCome<unsigned short>;
extern template class SincScaleAsRowsCome<float>;

}  // namespace ZkImageUtils
