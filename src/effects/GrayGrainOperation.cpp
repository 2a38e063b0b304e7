/*
 * Adds noise to the gray channel of the working image, row by row. The constructor decides once
 * whether there is any grain and, if so, builds the tone bands and the noise field together; Apply
 * fills a row of noise and lets the bands move the grays by it.
 */
#include <vector>

#include "effects/FBMField.h"
#include "effects/FilmRenderValues.h"
#include "effects/GrayGrainTone.h"
#include "effects/GrayOperations.h"
#include "imaging/RowWalkProgress.h"

GrayGrainOperation::GrayGrainOperation(FilterParameters const& keys, OperationFrame const& frame) {
    DeclareProgress({1.0});
    float fineness = 1.0f;
    float const cell =
        FilmRenderValues::GrainSize(keys, frame.downscale, fineness, frame.documentRect);
    Tone const bands = Tone::From(keys, fineness);
    // Returning here leaves field null, which makes Acts false and Apply return at once.
    if (bands.None()) return;
    tone = std::make_unique<Tone const>(bands);
    // The cell is already in render pixels.
    field = std::make_unique<FBMField<float> const>(Vector2<float>(cell, cell), 1.0f, frame.seed,
                                                    1.0f, false, Vector2<int>(0, 0), true, 0.5f, 5);
}

// Defined here because unique_ptr needs the complete Tone to delete it, and the header only
// declares that type.
GrayGrainOperation::~GrayGrainOperation() = default;

void GrayGrainOperation::Apply(Image<float>& work, OperationRun const& run) const {
    if (!field) return;
    // A local, which the stores into the image cannot alias.
    Tone const bands = *tone;
    IntRect const& b = work.Bounds();
    ProgressRange range = run.Progress(*this, 0);
    RowWalkProgress progress(&range, b, 0.0, 1.0);
    // One buffer serves all rows; OctaveSumRow refills it before ApplyRow reads it.
    std::vector<float> noise(static_cast<std::size_t>(b.Width()));
    int const step = work.pixelStep;
    for (int y = b.top; y < b.bottom; ++y) {
        run.abort.TestThrow();
        field->OctaveSumRow(b.left, y, b.Width(), noise.data());
        float* const p = work.At(b.left, y) + work.organization.ColorIndex(0);
        bands.ApplyRow(p, step, noise.data(), b.Width());
        progress.RowDone();
    }
}
