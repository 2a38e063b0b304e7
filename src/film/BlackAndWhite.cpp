/*
 * Registers the settings particular to the black-and-white look, colour contrast, channel mixer
 * and two inks, in the shared parameter registry, then hands over to the base class for the rest.
 */
#include "film/BlackAndWhite.h"

#include "film/FilmDefaults.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"

void BlackAndWhite::RegisterParameterTypes() {
    ParameterTypeRegistry& r = ParameterTypeRegistry::single;
    r.AddParameter("IRco"_key, QMetaType::Int, 0, "Color Contrast", {0, 100});
    r.AddParameter("BWcm"_key, QMetaType::QString, QStringLiteral("33.33 33.33 33.33 1"),
                   "Channel Mixer");
    r.AddParameter("BW1c"_key, QMetaType::QString, FilmDefaults::ColorText(60, 30, 0),
                   "Ink 1 Color");
    r.AddParameter("BW1s"_key, QMetaType::Int, 0, "Ink 1 Strength", {0, 100});
    r.AddParameter("BW1p"_key, QMetaType::Int, 50, "Ink 1 Position", {0, 100});
    r.AddParameter("BW2c"_key, QMetaType::QString, FilmDefaults::ColorText(0, 0, 60),
                   "Ink 2 Color");
    r.AddParameter("BW2s"_key, QMetaType::Int, 0, "Ink 2 Strength", {0, 100});
    r.AddParameter("BW2p"_key, QMetaType::Int, 50, "Ink 2 Position", {0, 100});
    // Virtual dispatch reaches only this override, so without the explicit call the grain, tone
    // curve, vignette and framework keys would not be registered.
    BrenlowFilter::RegisterParameterTypes();
}
