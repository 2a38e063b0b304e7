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
class DustAndScratchesOperation : public DeclaredProgress {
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
