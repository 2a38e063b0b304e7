#include <vector>

#include "effects/BlackAndWhiteShapes.h"
#include "effects/FBMField.h"
#include "effects/FilmRenderValues.h"
#include "effects/GrayOperations.h"
#include "framework/ParameterKey.h"
#include "imaging/RowWalkProgress.h"

using BlackAndWhiteShapes::Clamp01;
using BlackAndWhiteShapes::Ramp;

// The grain's strengths in the shadows, midtones and highlights and how its
// roughness (with push processing) shapes the noise.
struct GrayGrainOperation::Tone {
    float shadows, midtones, highlights;
    float gain;
    BlackAndWhiteShapes::Midpoint shape;

    static Tone From(FilterParameters const& keys, float fineness) {
        float const push = static_cast<float>(keys.GetParameter<double>("BWpu"_key) / 3.0);
        float const lift = push * 0.2f + 0.0f;
        float const strength = static_cast<float>(0.01 * keys.GetParameter<double>("CGst"_key));
        auto band = [&](int key) {
            float const share = static_cast<float>(0.01 * keys.GetParameter<double>(key));
            return fineness * (strength * Clamp01(share + lift));
        };
        float const roughness =
            static_cast<float>(0.01 * keys.GetParameter<double>("CGgo"_key)) + (push * 0.3f + 0.0f);
        // Treated as no roughness when it is not a number.
        bool const rough = roughness >= 0.0f;
        float const capped = rough ? (roughness < 1.0f ? roughness : 1.0f) : 0.0f;
        float const gain = rough ? 0.3f / ((capped * 0.29999998f + 0.35f) * 2.0f) : 0.42857146f;
        float const midpoint = !rough ? 0.2f : (roughness > 1.0f ? 0.8f : roughness * 0.6f + 0.2f);
        return {band("CGsh"_key), band("CGmi"_key), band("CGhi"_key), gain,
                BlackAndWhiteShapes::Midpoint(midpoint)};
    }

    bool None() const { return shadows == 0.0f && midtones == 0.0f && highlights == 0.0f; }

    // v moved by the noise n, as much as its tone band asks.
    float Apply(float v, float n) const {
        float const a = Ramp(v, -0.5f, 0.0f), b = Ramp(v, 0.0f, 0.5f);
        float const c = Ramp(v, 0.5f, 1.0f), d = Ramp(v, 1.0f, 1.5f);
        // The shape of |n| with n's sign, in selects that vectorise.
        bool const positive = n >= 0.0f;
        float const s = shape(positive ? n : -n);
        float const shaped = positive ? s : -s;
        float const weight = highlights * (c - d) + (shadows * (a - b) + midtones * (b - c));
        return Clamp01(v + (weight * gain) * shaped);
    }
};

GrayGrainOperation::GrayGrainOperation(FilterParameters const& keys, OperationFrame const& frame) {
    float fineness = 1.0f;
    float const cell =
        FilmRenderValues::GrainSize(keys, frame.downscale, fineness, frame.documentRect);
    Tone const bands = Tone::From(keys, fineness);
    if (bands.None()) return;
    tone = std::make_unique<Tone const>(bands);
    // The cell is already in render pixels.
    field = std::make_unique<FBMField<float> const>(Vector2<float>(cell, cell), 1.0f, frame.seed,
                                                    1.0f, false, Vector2<int>(0, 0), true, 0.5f, 5);
}

GrayGrainOperation::~GrayGrainOperation() = default;

void GrayGrainOperation::Apply(Image<float>& work, OperationRun const& run) const {
    if (!field) return;
    // A local, which the stores into the image cannot alias.
    Tone const bands = *tone;
    IntRect const& b = work.Bounds();
    ProgressRange range = run.progress(0);
    RowWalkProgress progress(&range, b, 0.0, 1.0);
    std::vector<float> noise(static_cast<std::size_t>(b.Width()));
    int const step = work.pixelStep;
    for (int y = b.top; y < b.bottom; ++y) {
        run.abort.TestThrow();
        field->OctaveSumRow(b.left, y, b.Width(), noise.data());
        float* const p = work.At(b.left, y) + work.organization.ColorIndex(0);
        for (int i = 0; i < b.Width(); ++i) p[i * step] = bands.Apply(p[i * step], noise[i]);
        progress.RowDone();
    }
}
