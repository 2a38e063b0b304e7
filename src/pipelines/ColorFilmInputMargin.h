#pragma once

#include "framework/FilterParameters.h"
#include "imaging/IntRect.h"

// How far around an output block the Color Film main stage reads: what
// halation, blur, sharpening and the image resize reach from outside it. It
// depends on the whole render's rectangles only, so every block and task of a
// render uses the same margin.
namespace ColorFilmInputMargin {

// The margin in render pixels: the resize term, the effects' term and 14.
// The effects' term is four times their widths in full-resolution pixels,
// widened where the recursive blurs reach further at render resolution, so
// that a render does not depend on how it is cut. Never more than the layer's
// longer side plus 14: beyond that it changes nothing.
int Margin(FilterParameters const& parameters, IntRect const& document, IntRect const& scaledLayer,
           double downscale);

// What a block's working image needs around the pixels the resize reads (or
// around the block): the larger effects' term and 14.
int EffectsMargin(FilterParameters const& parameters, IntRect const& document, double downscale);

// The effects' term from their full-resolution widths: ceil(4 × sum).
int EffectsTerm(FilterParameters const& parameters, IntRect const& document);

// The effects' reach at render resolution: the sum of their blurs' reaches.
int ExactEffectsTerm(FilterParameters const& parameters, IntRect const& document, double downscale);

// The source distance a resize by factor (IMrs) needs around a block of the
// layer. Shrinking takes sources up to (1/factor − 1) × the longer side
// farther out; enlarging up to (1 − 1/factor) × half of it nearer the
// centre. A factor of 0 or less leaves no picture to sample.
int ResizeTerm(double factor, IntRect const& scaledLayer);

}  // namespace ColorFilmInputMargin
