#pragma once

#include <memory>

#include "effects/FilmOperation.h"
#include "framework/RenderParameters.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"

// Dust specks and light scratches (keys DSst, DSsi, DSss, DSsl, RndS) drawn
// into output tiles at the host's pixel depth, the specks and scratch fields
// of a render built once. Only RndS seeds the pattern, so every photo with
// the same parameters shows the same marks, continuous across tiles and
// blocks and scaled with the render. With both amounts at 0 nothing is built
// and every tile stays untouched.
class DustAndScratchesOperation {
public:
    DustAndScratchesOperation(FilterParameters const& parameters, OperationFrame const& frame);

    template <class T>
    void Apply(Image<T>& image, OperationRun const& run) const;
    bool Acts() const { return specks || scratchMarks; }

    // Its weight in a task's progress: 1 when an amount is set, else nothing.
    static int ProgressWeight(FilterParameters const& parameters);

private:
    struct Specks;
    struct Scratches;
    std::shared_ptr<Specks const> specks;
    std::shared_ptr<Scratches const> scratchMarks;
    // The dust's share of the progress, and where the scratches' starts.
    double dustShare = 1.0;
    double scratchStart = 0.0;
};

// The render's dust and scratches on a tile, prepared for this one call.
template <class T>
void DustAndScratches(RenderRecord<T> const* record, ProgressRange progress, Image<T>& image);

extern template void DustAndScratches(RenderRecord<unsigned char> const*, ProgressRange,
                                      Image<unsigned char>&);
extern template void DustAndScratches(RenderRecord<unsigned short> const*, ProgressRange,
                                      Image<unsigned short>&);
extern template void DustAndScratches(RenderRecord<float> const*, ProgressRange, Image<float>&);
