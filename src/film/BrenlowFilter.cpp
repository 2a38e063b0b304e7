#include "film/BrenlowFilter.h"

#include <algorithm>

#include "effects/FlattenedToneCurve.h"
#include "effects/ToneCurve.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "film/FilmCodes.h"
#include "film/FilmDefaults.h"
#include "platform/DataFolders.h"

namespace {

constexpr int kToneCurveKeys[4] = {"CErg"_key, "CEre"_key, "CEgr"_key, "CEbl"_key};

// A format the vocabulary does not know counts as the default 35 mm film.
double FilmWidthMillimetres(int format) {
    switch (format) {
        case FilmCode::fiF2:
            return 56.0;
        case FilmCode::fiF3:
            return 101.6;
        default:
            return 24.0;
    }
}

}  // namespace

void BrenlowFilter::RegisterParameterTypes() {
    ParameterTypeRegistry& r = ParameterTypeRegistry::single;
    r.AddParameter("BWpu"_key, QMetaType::Double, 0.0, "Push Processing");
    r.AddParameter("CFbo"_key, QMetaType::Int, 0, "Blur Opacity");
    r.AddParameter("CFbr"_key, QMetaType::Double, 5.0, "Blur Radius");
    r.AddParameter("CFlb"_key, QMetaType::Int, 0, "Blur Lens");
    r.AddParameter("CFsa"_key, QMetaType::Double, 0.0, "Sharpen Amount");
    r.AddParameter("CFsr"_key, QMetaType::Double, 25.0, "Sharpen Radius");
    r.AddParameter("CFst"_key, QMetaType::Double, 0.0, "Sharpen Threshold");
    r.AddParameter("CFsl"_key, QMetaType::Bool, true, "Sharpen Brightness Only");
    r.AddParameter("IRho"_key, QMetaType::Int, 0, "Halation Opacity");
    r.AddParameter("IRhg"_key, QMetaType::Double, 20.0, "Halation Spread");
    r.AddParameter("CGst"_key, QMetaType::Double, 0.0, "Grain Strength");
    r.AddParameter("CGsh"_key, QMetaType::Double, 25.0, "Shadow");
    r.AddParameter("CGmi"_key, QMetaType::Double, 35.0, "Midtone");
    r.AddParameter("CGhi"_key, QMetaType::Double, 10.0, "Highlight");
    r.AddParameter("CGgo"_key, QMetaType::Int, 50, "Roughness");
    r.AddParameter("CGau"_key, QMetaType::Bool, true, "Automatic Grain Size");
    r.AddParameter("CGff"_key, QMetaType::Int, FilmCode::fiF1, "Film Format");
    r.AddParameter("CGsr"_key, QMetaType::Double, 1.0, "Relative Grain Size");
    r.AddParameter("CGsa"_key, QMetaType::Double, 1.5, "Absolute Grain Size");
    char const* const curveDescriptions[4] = {"RGB", "Red", "Green", "Blue"};
    for (int channel = 0; channel < 4; ++channel) {
        r.AddParameter(kToneCurveKeys[channel], QMetaType::QString,
                       FilmDefaults::IdentityToneCurveText(channel), curveDescriptions[channel]);
    }
    r.AddParameter("EXva"_key, QMetaType::Int, 0, "Vignette Amount");
    r.AddParameter("EXvs"_key, QMetaType::Int, -5, "Vignette Size");
    r.AddParameter("EXrn"_key, QMetaType::Int, 35, "Vignette Squareness");
    r.AddParameter("EXvf"_key, QMetaType::Int, 20, "Vignette Feather");
    r.AddParameter("EXda"_key, QMetaType::Int, 0, "Vignette Distortion Amount");
    r.AddParameter("EXds"_key, QMetaType::Int, 8, "Vignette Distortion Size");
    r.AddParameter("DSst"_key, QMetaType::Int, 0, "Dust Amount");
    r.AddParameter("DSsi"_key, QMetaType::Int, 33, "Dust Size");
    r.AddParameter("DSss"_key, QMetaType::Int, 0, "Scratch Amount");
    r.AddParameter("DSsl"_key, QMetaType::Int, 59, "Scratch Length");
    r.AddParameter("RndS"_key, QMetaType::Int, 0, "Random Seed");
    RegisterFrameworkParameterTypes();
}

// The earlier product kept its user settings under the maker's former name.
QString BrenlowFilter::GetPreviousUserSettingPath() {
    QString path = platform::UserApplicationDataPath() + QStringLiteral("\\Corvane\\Brenlow 2\\") +
                   GetInternalFilterName() + QLatin1Char('\\');
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

float BrenlowFilter::GrainSize(FilterParameters const& parameters, double downscale,
                               float& strength, IntRect const& rect) {
    float size;
    if (parameters.GetParameter<bool>("CGau"_key)) {
        int const format = parameters.GetParameter<int>("CGff"_key);
        double const relative = parameters.GetParameter<double>("CGsr"_key);
        int const shortSide = std::min(rect.right - rect.left, rect.bottom - rect.top);
        size =
            static_cast<float>(shortSide / FilmWidthMillimetres(format) / 125.0 * (relative * 2.5));
        if (!(size > 1.5f)) size = 1.5f;
    } else {
        size = static_cast<float>(parameters.GetParameter<double>("CGsa"_key));
    }
    float const push = static_cast<float>(parameters.GetParameter<double>("BWpu"_key) / 3.0);
    size = static_cast<float>((push * 0.4 + 1.0) * size / static_cast<float>(downscale));
    strength = size < 1.0f ? size : 1.0f;
    return size > 1.0f ? size : 1.0f;
}

ToneCurve BrenlowFilter::GetToneCurve(FilterParameters const& parameters) {
    FlattenedToneCurve flat;
    for (int channel = 0; channel < 4; ++channel) {
        flat.SetCurveDataFromText(channel,
                                  parameters.GetParameter<QString>(kToneCurveKeys[channel]));
    }
    ToneCurve curve;
    curve.Unflatten(flat, ToneCurve::kAllChannels);
    return curve;
}
