#pragma once

#include <QString>

#include "framework/Filter.h"
#include "imaging/IntRect.h"

class ToneCurve;

// What every film filter shares: the common film keys, the folder of the
// earlier product's user settings, and the grain size and tone curve that
// the film renders derive from a parameter set.
class BrenlowFilter : public Filter {
public:
    // The common film keys, then the framework keys.
    void RegisterParameterTypes() override;
    QString GetPreviousUserSettingPath() override;
    // Reads a stored setting as Filter does, then turns the plain indices that
    // earlier versions stored for Film Format and Color System into the codes.
    bool UpdateSetting(QString const& settingText, FilterParametersMap& parameters,
                       QString& errors) override;

    // Film grain size in rendered pixels; strength receives a factor below 1
    // for grain finer than one pixel, which is then drawn at size 1.
    static float GrainSize(FilterParameters const& parameters, double downscale, float& strength,
                           IntRect const& rect);
    // The four-channel curve of the tone-curve keys CErg, CEre, CEgr, CEbl.
    static ToneCurve GetToneCurve(FilterParameters const& parameters);
};
