#pragma once

#include "effects/FilmOperation.h"
#include "effects/PreparedToneCurve.h"
#include "effects/ToneCurve.h"
#include "framework/FilterParameters.h"

// The tone curves of a set of parameters, push processing (BWpu) added to
// the master contrast.
ToneCurve PushedToneCurve(FilterParameters const& parameters);

// A colour look's tone: each colour channel through its own curve, then the
// master curve (see PushedToneCurve), on every pixel.
class ToneOperation : public FilmOperation {
public:
    explicit ToneOperation(FilterParameters const& tone);

    void Apply(Image<float>& image, OperationRun const& run) const override;
    bool Acts(PixelOrganization const&) const override { return acts; }

private:
    explicit ToneOperation(ToneCurve const& pushed);

    PreparedToneCurve curve;
    bool acts;
};

// A gray look's tone: the master curve of PushedToneCurve on the first
// colour channel of every pixel.
class GrayCurveOperation : public FilmOperation {
public:
    explicit GrayCurveOperation(FilterParameters const& tone);

    void Apply(Image<float>& image, OperationRun const& run) const override;
    bool Acts(PixelOrganization const&) const override { return acts; }

private:
    explicit GrayCurveOperation(ToneCurve const& pushed);

    PreparedToneCurve curve;
    bool acts;
};
