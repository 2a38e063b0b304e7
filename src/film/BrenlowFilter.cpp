#include "film/BrenlowFilter.h"

#include "effects/FilmCodes.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "platform/DataFolders.h"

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
        r.AddParameter(kToneCurveKeys[channel], QMetaType::QString, IdentityToneCurveText(channel),
                       curveDescriptions[channel]);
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
