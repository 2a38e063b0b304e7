/*
 * Declares the parameters that film looks have in common and works out where a look's older user
 * settings lie. Registration writes key, type, default, label and, for numbers, the permitted
 * range into one shared registry, and ends with the framework's own keys. A derived film adds its
 * particular keys and then calls this version, while the settings path depends on the derived film
 * through its internal name.
 */
#include "film/BrenlowFilter.h"

#include "effects/FilmCodes.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "platform/DataFolders.h"

// A number key's range is the one its control in the panels offers; the
// panels take it from here, and every stored value is held to it.
void BrenlowFilter::RegisterParameterTypes() {
    ParameterTypeRegistry& r = ParameterTypeRegistry::single;
    r.AddParameter("BWpu"_key, QMetaType::Double, 0.0, "Push Processing", {0.0, 3.0});
    // The blur, sharpen and halation amounts default to 0 while their radius or spread starts
    // above 0 (5, 25 and 20) and cannot go below 1.
    r.AddParameter("CFbo"_key, QMetaType::Int, 0, "Blur Opacity", {0, 100});
    r.AddParameter("CFbr"_key, QMetaType::Double, 5.0, "Blur Radius", {1.0, 100.0});
    r.AddParameter("CFlb"_key, QMetaType::Int, 0, "Blur Lens", {0, 100});
    r.AddParameter("CFsa"_key, QMetaType::Double, 0.0, "Sharpen Amount", {0.0, 100.0});
    r.AddParameter("CFsr"_key, QMetaType::Double, 25.0, "Sharpen Radius", {1.0, 100.0});
    r.AddParameter("CFst"_key, QMetaType::Double, 0.0, "Sharpen Threshold", {0.0, 100.0});
    r.AddParameter("CFsl"_key, QMetaType::Bool, true, "Sharpen Brightness Only");
    r.AddParameter("IRho"_key, QMetaType::Int, 0, "Halation Opacity", {0, 100});
    r.AddParameter("IRhg"_key, QMetaType::Double, 20.0, "Halation Spread", {1.0, 100.0});
    r.AddParameter("CGst"_key, QMetaType::Double, 0.0, "Grain Strength", {0.0, 200.0});
    r.AddParameter("CGsh"_key, QMetaType::Double, 25.0, "Shadow", {0.0, 100.0});
    r.AddParameter("CGmi"_key, QMetaType::Double, 35.0, "Midtone", {0.0, 100.0});
    r.AddParameter("CGhi"_key, QMetaType::Double, 10.0, "Highlight", {0.0, 100.0});
    r.AddParameter("CGgo"_key, QMetaType::Int, 50, "Roughness", {0, 100});
    r.AddParameter("CGau"_key, QMetaType::Bool, true, "Automatic Grain Size");
    // The format is a code rather than a quantity, so it is limited to the three listed values
    // instead of a minimum and maximum; the default has to be one of them.
    r.AddParameter("CGff"_key, QMetaType::Int, FilmCode::fiF1, "Film Format",
                   ParameterRange::OneOf({FilmCode::fiF1, FilmCode::fiF2, FilmCode::fiF3}));
    r.AddParameter("CGsr"_key, QMetaType::Double, 1.0, "Relative Grain Size", {0.2, 5.0});
    r.AddParameter("CGsa"_key, QMetaType::Double, 1.5, "Absolute Grain Size", {1.0, 15.0});
    // The order must match kToneCurveKeys and the channel numbers IdentityToneCurveText takes,
    // since one index serves all three: channel 0 is registered as RGB and channel 3 as Blue.
    char const* const curveDescriptions[4] = {"RGB", "Red", "Green", "Blue"};
    for (int channel = 0; channel < 4; ++channel) {
        r.AddParameter(kToneCurveKeys[channel], QMetaType::QString, IdentityToneCurveText(channel),
                       curveDescriptions[channel]);
    }
    r.AddParameter("EXva"_key, QMetaType::Int, 0, "Vignette Amount", {-100, 100});
    r.AddParameter("EXvs"_key, QMetaType::Int, -5, "Vignette Size", {-100, 100});
    r.AddParameter("EXrn"_key, QMetaType::Int, 35, "Vignette Squareness", {-100, 100});
    r.AddParameter("EXvf"_key, QMetaType::Int, 20, "Vignette Feather", {0, 100});
    r.AddParameter("EXda"_key, QMetaType::Int, 0, "Vignette Distortion Amount", {0, 100});
    r.AddParameter("EXds"_key, QMetaType::Int, 8, "Vignette Distortion Size", {1, 100});
    r.AddParameter("DSst"_key, QMetaType::Int, 0, "Dust Amount", {0, 100});
    r.AddParameter("DSsi"_key, QMetaType::Int, 33, "Dust Size", {1, 100});
    r.AddParameter("DSss"_key, QMetaType::Int, 0, "Scratch Amount", {0, 100});
    r.AddParameter("DSsl"_key, QMetaType::Int, 59, "Scratch Length", {0, 100});
    r.AddParameter("RndS"_key, QMetaType::Int, 0, "Random Seed", {0, 9999});
    // Derived films get the framework keys through this call, so they need not register them
    // again.
    RegisterFrameworkParameterTypes();
}

// The earlier product kept its user settings under the maker's former name.
QString BrenlowFilter::GetPreviousUserSettingPath() {
    // The internal name is virtual, so each film gets a folder of its own, and the closing
    // separator lets a file name be appended directly.
    QString path = platform::UserApplicationDataPath() + QStringLiteral("\\Corvane\\Brenlow 2\\") +
                   GetInternalFilterName() + QLatin1Char('\\');
    // Replaces every backslash, including any in the data path, so the result uses forward slashes
    // throughout: for the black-and-white film it ends in /BlackAndWhite/.
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}
