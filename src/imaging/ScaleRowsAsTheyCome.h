#pragma once

#include <memory>

#include "imaging/Image.h"
#include "imaging/IntRect.h"

namespace ZkImageUtils {

// Scales a picture whose rows come one at a time, top to bottom, into dst as
// ScaleImage with kInterpolateSinc scales the whole picture at once: the same
// samples, while only the filtered rows that the taps of the next destination
// rows read are held, never the picture. The picture has sourceBounds and
// `channels` samples a pixel, as dst; srcRect and dstRect give the scale as
// for ScaleImage. Each destination row is written as soon as its last source
// row has come.
template <class T>
class SincScaleAsRowsCome {
public:
    SincScaleAsRowsCome(Image<T>& dst, IntRect const& sourceBounds, int channels,
                        IntRect const& srcRect, IntRect const& dstRect);
    ~SincScaleAsRowsCome();
    SincScaleAsRowsCome(SincScaleAsRowsCome const&) = delete;
    SincScaleAsRowsCome& operator=(SincScaleAsRowsCome const&) = delete;

    // Takes the next source row: sourceBounds' width of pixels, `channels`
    // samples each. Rows past the last are ignored.
    void Push(T const* row);
    // The source rows taken so far.
    int RowsTaken() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

extern template class SincScaleAsRowsCome<unsigned char>;
extern template class SincScaleAsRowsCome<unsigned short>;
extern template class SincScaleAsRowsCome<float>;

}  // namespace ZkImageUtils
