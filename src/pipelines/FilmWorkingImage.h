#pragma once

#include "effects/WorkingSamples.h"
#include "framework/RenderParameters.h"
#include "imaging/Image.h"

// The float working image of a film look: its area, and for the colour
// looks its samples from the block's input on the 0..1 scale and blended back
// into the block at the output intensity.
namespace FilmWorkingImage {

// What the look reads for a block, kept within the selection mask (when
// there is one) and the input.
template <class T>
IntRect WorkingRect(IntRect const& reads, RenderParameters<T> const& parameters);

// Every sample of working's pixels from input: 8-bit / 255, 16-bit / 32768,
// float as it is.
template <class T>
void Fill(Image<T> const& input, Image<float>& working);

// Over the overlap, each colour channel of tile moves by k towards the
// working value: d + (w − d) × k. 8 and 16-bit results are clamped to 0..1
// and truncated; float results are not clamped. The tile's alpha stays.
template <class T>
void BlendIntoTile(Image<float> const& working, Image<T>& tile, float k);

// The same for one colour channel: the one sample of plane's pixels into raw
// sample `channel` of tile's.
template <class T>
void BlendChannelIntoTile(Image<float> const& plane, int channel, Image<T>& tile, float k);

}  // namespace FilmWorkingImage
