#pragma once

#include "framework/RenderParameters.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"

// Dust specks and light scratches (keys DSst, DSsi, DSss, DSsl, RndS) drawn
// into an output tile at the host's pixel depth. Only RndS seeds the pattern,
// so every photo with the same parameters shows the same marks, continuous
// across tiles and blocks and scaled with the render. With both amounts at 0
// the image is untouched and nothing is built.
template <class T>
void DustAndScratches(RenderParameters<T> const* parameters, ProgressRange progress,
                      Image<T>& image);

extern template void DustAndScratches(RenderParameters<unsigned char> const*, ProgressRange,
                                      Image<unsigned char>&);
extern template void DustAndScratches(RenderParameters<unsigned short> const*, ProgressRange,
                                      Image<unsigned short>&);
extern template void DustAndScratches(RenderParameters<float> const*, ProgressRange, Image<float>&);
