#pragma once

#include <type_traits>

#include "framework/RenderParameters.h"
#include "imaging/Image.h"
#include "imaging/SampleRange.h"

// The float working image of a film main task: filled from the block's input
// on the 0..1 scale, worked on by the look's effects, and blended back into
// the task's tile at the output intensity.
namespace FilmWorkingImage {

// One sample on the working scale: 8-bit / 255, 16-bit / 32768, float as it is.
template <class T>
float ToWorking(T v) {
    if constexpr (std::is_same_v<T, unsigned char>) return static_cast<float>(v) / 255.0f;
    if constexpr (std::is_same_v<T, unsigned short>)
        return static_cast<float>(v) * (1.0f / 32768.0f);
    return v;
}

// Back to the sample type: 8 and 16 bits clamped to 0..1 and truncated, not
// rounded, so a value written back unchanged reads as it was; float as it is.
template <class T>
T FromWorking(float v) {
    if constexpr (std::is_same_v<T, float>) {
        return v;
    } else {
        if (!(v > 0.0f)) return 0;
        return static_cast<T>((v < 1.0f ? v : 1.0f) * static_cast<float>(FullScale<T>()));
    }
}

// The tile grown by the stage's margin, then kept within the selection mask
// (when there is one) and the input.
template <class T>
IntRect WorkingRect(IntRect const& tile, int margin, RenderParameters<T> const& parameters);

// Every sample of working's pixels from input: 8-bit / 255, 16-bit / 32768,
// float as it is.
template <class T>
void Fill(Image<T> const& input, Image<float>& working);

// Colour channels below 0 become 0, above 1 become 1; alpha and values that
// are not numbers are left alone.
void ClampColors(Image<float>& working);

// 1 when the result goes to a new layer, else the Intn percentage.
template <class T>
float OutputIntensity(RenderParameters<T> const& parameters);

// Over the overlap, each colour channel of tile moves by k towards the
// working value: d + (w − d) × k. 8 and 16-bit results are clamped to 0..1
// and truncated; float results are not clamped. The tile's alpha stays.
template <class T>
void BlendIntoTile(Image<float> const& working, Image<T>& tile, float k);

}  // namespace FilmWorkingImage
