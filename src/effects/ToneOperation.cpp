/*
 * Runs a picture through the tone curves of a parameter set, row by row and in place.
 * PushedToneCurve supplies the curve; each operation prepares it once, on construction, and notes
 * whether it can change anything, so that Apply returns at once for an identity. Each row is
 * preceded by an abort test and followed by a progress step.
 */
#include "effects/ToneOperation.h"

#include <algorithm>

#include "effects/FilmRenderValues.h"
#include "framework/ParameterKey.h"
#include "imaging/RowWalkProgress.h"

ToneCurve PushedToneCurve(FilterParameters const& parameters) {
    ToneCurve curve = FilmRenderValues::GetToneCurve(parameters);
    // A push of 3 is one whole unit of contrast. With a master contrast of 0.4, a push of 1.5
    // gives 0.9, and one of 3 gives 1.4, held to 1.
    float const push = static_cast<float>(parameters.GetParameter<double>("BWpu"_key) / 3.0);
    float contrast = curve.GetContrast(ToneCurve::kMaster) + push;
    if (contrast < -1.0f) contrast = -1.0f;
    if (contrast > 1.0f) contrast = 1.0f;
    curve.SetContrast(ToneCurve::kMaster, contrast);
    return curve;
}

// Delegates so that one reading of the parameters feeds both curve and acts.
ToneOperation::ToneOperation(FilterParameters const& tone) : ToneOperation(PushedToneCurve(tone)) {}

ToneOperation::ToneOperation(ToneCurve const& pushed)
    : curve(pushed), acts(pushed.CanAffectInput()) {
    DeclareProgress({1.0});
}

void ToneOperation::Apply(Image<float>& image, OperationRun const& run) const {
    if (!acts) return;
    PixelOrganization const& layout = image.organization;
    int const red = layout.ColorIndex(0);
    // A gray picture has no green or blue to sample.
    int const colors = std::min(3, layout.colorChannels);
    IntRect const& b = image.Bounds();
    ProgressRange range = run.Progress(*this, 0);
    RowWalkProgress progress(&range, b, 0.0, 1.0);
    for (int y = b.top; y < b.bottom; ++y) {
        run.abort.TestThrow();
        float* p = image.At(b.left, y) + red;
        for (int c = 0; c < colors; ++c) {
            auto const own = static_cast<ToneCurve::enChannel>(ToneCurve::kRed + c);
            // The order matters: the master curve takes the output of the channel's own curve.
            // Stepping by p + c relies on the colour channels lying side by side in a pixel.
            curve.Apply({own, ToneCurve::kMaster}, p + c, image.pixelStep, b.Width());
        }
        progress.RowDone();
    }
}

GrayCurveOperation::GrayCurveOperation(FilterParameters const& tone)
    : GrayCurveOperation(PushedToneCurve(tone)) {}

// The test for acts covers all four channels, so a change to red alone still runs the master curve
// here.
GrayCurveOperation::GrayCurveOperation(ToneCurve const& pushed)
    : curve(pushed), acts(pushed.CanAffectInput()) {
    DeclareProgress({1.0});
}

void GrayCurveOperation::Apply(Image<float>& work, OperationRun const& run) const {
    if (!acts) return;
    IntRect const& b = work.Bounds();
    ProgressRange range = run.Progress(*this, 0);
    RowWalkProgress progress(&range, b, 0.0, 1.0);
    for (int y = b.top; y < b.bottom; ++y) {
        run.abort.TestThrow();
        float* p = work.At(b.left, y) + work.organization.ColorIndex(0);
        curve.Apply({ToneCurve::kMaster}, p, work.pixelStep, b.Width());
        progress.RowDone();
    }
}
