#pragma once

#include <QString>

#include "effects/FilmRenderValues.h"
#include "framework/Filter.h"

// What every film filter shares: the common film keys, the folder of the
// earlier product's user settings, and the values the film renders derive
// from a parameter set (blur width, grain size, tone curve).
class BrenlowFilter : public Filter, public FilmRenderValues {
public:
    // The common film keys, then the framework keys.
    void RegisterParameterTypes() override;
    QString GetPreviousUserSettingPath() override;
    // Reads a stored setting as Filter does, then turns the plain indices that
    // earlier versions stored for Film Format and Color System into the codes.
    bool UpdateSetting(QString const& settingText, FilterParametersMap& parameters,
                       QString& errors) override;
};
