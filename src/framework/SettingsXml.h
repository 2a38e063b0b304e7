#pragma once

#include <QString>

#include "framework/FilterParameters.h"

// The setting XML reader and writer of the settings store, which lies in a
// higher layer and registers itself here. Each operation answers false when
// it fails.
class ISettingsXml {
public:
    virtual ~ISettingsXml() = default;
    // Adds the setting in the file to the map without clearing it first.
    virtual bool ReadSettingsFromFile(QString const& path, FilterParametersMap& map) = 0;
    virtual bool ReadSettingsFromXMLString(QString const& text, FilterParametersMap& map) = 0;
    virtual bool WriteSettingsToXMLString(QString& text, FilterParametersMap const& map) = 0;
};

// Not owned; null unregisters.
void SetSettingsXml(ISettingsXml* xml);
// Null when no settings store is registered.
ISettingsXml* SettingsXml();
