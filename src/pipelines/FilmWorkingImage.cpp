/*
 * Carries samples between a block's own type and the float working image. WorkingRect settles the
 * area, Fill converts the input into it, and after the look's steps one of the two blends moves
 * the block's samples towards the result, either all colour channels together or a single plane at
 * a time.
 */
#include "pipelines/FilmWorkingImage.h"

namespace FilmWorkingImage {

template <class T>
IntRect WorkingRect(IntRect const& reads, RenderParameters<T> const& parameters) {
    IntRect rect = reads;
    if (parameters.mask) rect.Intersect(parameters.mask->Bounds());
    // The input must be present here, while the mask may be null.
    rect.Intersect(parameters.input->Bounds());
    return rect;
}

template <class T>
void Fill(Image<T> const& input, Image<float>& working) {
    IntRect const& b = working.Bounds();
    // One index walks both rows, so input must cover working's bounds and have the same samples
    // per pixel.
    int const samples = b.Width() * working.pixelStep;
    for (int y = b.top; y < b.bottom; ++y) {
        T const* in = input.At(b.left, y);
        float* out = working.At(b.left, y);
        for (int i = 0; i < samples; ++i) out[i] = ToWorking(in[i]);
    }
}

namespace {

template <class T>
void BlendSample(T& d, float w, float k) {
    float const before = ToWorking(d);
    // With before 0.25, w 0.75 and k 0.5 the sample becomes 0.5; k = 1 gives w itself, up to
    // rounding.
    d = FromWorking<T>(before + (w - before) * k);
}

}  // namespace

template <class T>
void BlendIntoTile(Image<float> const& working, Image<T>& tile, float k) {
    PixelOrganization const& layout = tile.organization;
    IntRect const overlap = working.Bounds().Intersection(tile.Bounds());
    for (int y = overlap.top; y < overlap.bottom; ++y) {
        float const* w = working.At(overlap.left, y);
        T* d = tile.At(overlap.left, y);
        for (int x = overlap.left; x < overlap.right;
             ++x, w += working.pixelStep, d += tile.pixelStep) {
            for (int i = 0; i < layout.colorChannels; ++i) {
                // The same index serves both images, so working must keep its channels in the
                // tile's order.
                int const c = layout.ColorIndex(i);
                BlendSample(d[c], w[c], k);
            }
        }
    }
}

template <class T>
void BlendChannelIntoTile(Image<float> const& plane, int channel, Image<T>& tile, float k) {
    IntRect const overlap = plane.Bounds().Intersection(tile.Bounds());
    for (int y = overlap.top; y < overlap.bottom; ++y) {
        float const* w = plane.At(overlap.left, y);
        // Only the start is shifted to the channel; stepping by whole pixels then stays on it.
        T* d = tile.At(overlap.left, y) + channel;
        for (int x = overlap.left; x < overlap.right;
             ++x, w += plane.pixelStep, d += tile.pixelStep) {
            BlendSample(*d, *w, k);
        }
    }
}

#define VELMO_WORKING_IMAGE(T)                                                \
    template IntRect WorkingRect(IntRect const&, RenderParameters<T> const&); \
    template void Fill(Image<T> const&, Image<float>&);                       \
    template void BlendIntoTile(Image<float> const&, Image<T>&, float);       \
    template void BlendChannelIntoTile(Image<float> const&, int, Image<T>&, float);
VELMO_WORKING_IMAGE(unsigned char)
VELMO_WORKING_IMAGE(unsigned short)
VELMO_WORKING_IMAGE(float)
#undef VELMO_WORKING_IMAGE

}  // namespace FilmWorkingImage
