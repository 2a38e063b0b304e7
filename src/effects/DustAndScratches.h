#pragma once

#include <memory>

#include "effects/FilmOperation.h"
#include "framework/RenderParameters.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"

// Dust specks and light scratches (keys DSst, DSsi, DSss, DSsl, RndS) drawn
// into an output tile at the host's pixel depth. Only RndS seeds the pattern,
// so every photo with the same parameters shows the same marks, continuous
// across tiles and blocks and scaled with the render. With both amounts at 0
// the image is untouched and nothing is built.
//
// DustAndScratchesOperation is that of a render, its specks and scratch
// fields built once; it marks the tiles of any pixel depth.
class DustAndScratchesOperation {
public:
    DustAndScratchesOperation(FilterParameters const& parameters, OperationFrame const& frame);

    template <class T>
    void Apply(Image<T>& image, OperationRun const& run) const;
    bool Acts() const { return specks || scratchMarks; }

private:
    struct Specks;
    struct Scratches;
    std::shared_ptr<Specks const> specks;
    std::shared_ptr<Scratches const> scratchMarks;
    // The dust's share of the progress, and where the scratches' starts.
    double dustShare = 1.0;
    double scratchStart = 0.0;
};

template <class T>
void DustAndScratches(RenderParameters<T> const* parameters, ProgressRange progress,
                      Image<T>& image);

extern template void DustAndScratches(RenderParameters<unsigned char> const*, ProgressRange,
                                      Image<unsigned char>&);
extern template void DustAndScratches(RenderParameters<unsigned short> const*, ProgressRange,
                                      Image<unsigned short>&);
extern template void DustAndScratches(RenderParameters<float> const*, ProgressRange, Image<float>&);
