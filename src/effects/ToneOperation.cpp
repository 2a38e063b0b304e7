#include "effects/ToneOperation.h"

#include <algorithm>

#include "effects/FilmRenderValues.h"
#include "framework/ParameterKey.h"
#include "imaging/RowWalkProgress.h"

ToneCurve PushedToneCurve(FilterParameters const& parameters) {
    ToneCurve curve = FilmRenderValues::GetToneCurve(parameters);
    float const push = static_cast<float>(parameters.GetParameter<double>("BWpu"_key) / 3.0);
    float contrast = curve.GetContrast(ToneCurve::kMaster) + push;
    if (contrast < -1.0f) contrast = -1.0f;
    if (contrast > 1.0f) contrast = 1.0f;
    curve.SetContrast(ToneCurve::kMaster, contrast);
    // Sampling builds the splines once they are current: every copy taken
    // from here only reads them.
    curve.InitCurves();
    return curve;
}

ToneOperation::ToneOperation(FilterParameters const& tone)
    : curve(PushedToneCurve(tone)), acts(curve.CanAffectInput()) {}

void ToneOperation::Apply(Image<float>& image, OperationRun const& run) const {
    if (!acts) return;
    // A curve of its own for the call: sampling a curve is not safe from
    // several threads at once.
    ToneCurve own = curve;
    PixelOrganization const& layout = image.organization;
    int const red = layout.ColorIndex(0);
    // A gray picture has no green or blue to sample.
    int const colors = std::min(3, layout.colorChannels);
    IntRect const& b = image.Bounds();
    ProgressRange range = run.progress(0);
    RowWalkProgress progress(&range, b, 0.0, 1.0);
    for (int y = b.top; y < b.bottom; ++y) {
        run.abort.TestThrow();
        float* p = image.At(b.left, y) + red;
        for (int x = b.left; x < b.right; ++x, p += image.pixelStep) {
            for (int c = 0; c < colors; ++c) {
                p[c] = own.Sample(static_cast<ToneCurve::enChannel>(ToneCurve::kRed + c), p[c]);
            }
            for (int c = 0; c < colors; ++c) p[c] = own.Sample(ToneCurve::kMaster, p[c]);
        }
        progress.RowDone();
    }
}

GrayCurveOperation::GrayCurveOperation(FilterParameters const& tone)
    : curve(PushedToneCurve(tone)), acts(curve.CanAffectInput()) {}

void GrayCurveOperation::Apply(Image<float>& work, OperationRun const& run) const {
    if (!acts) return;
    ToneCurve own = curve;
    IntRect const& b = work.Bounds();
    ProgressRange range = run.progress(0);
    RowWalkProgress progress(&range, b, 0.0, 1.0);
    for (int y = b.top; y < b.bottom; ++y) {
        run.abort.TestThrow();
        float* p = work.At(b.left, y) + work.organization.ColorIndex(0);
        for (int x = b.left; x < b.right; ++x, p += work.pixelStep) {
            *p = own.Sample(ToneCurve::kMaster, *p);
        }
        progress.RowDone();
    }
}
