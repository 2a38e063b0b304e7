#pragma once

#include <QByteArray>
#include <QString>

#include "framework/FilterParameters.h"

class QXmlStreamReader;

// Reads setting documents back into parameter sets, picks the name and
// category the user sees, and validates setting files for the settings trees.
// Holds no state; every operation answers false when it fails and shows no
// message. Callers pass a fresh set, which holds the three locale maps.
class XMLSettingReader {
public:
    // Adds the document's parameters to the set. A version other than 1 ends
    // the read, keeping what the set holds; a document that is not well-formed
    // or has a bad keyid empties the set. Otherwise FindLocalizedNames' result.
    bool ReadSettings(QXmlStreamReader& reader, FilterParametersMap& map);
    bool ReadSettingsFromXMLString(QString const& text, FilterParametersMap& map);
    // False with the set untouched when the file cannot be read or is too
    // large to be a setting; otherwise as ReadSettings.
    bool ReadSettingsFromFile(QString const& path, FilterParametersMap& map);
    // ReadSettings over the bytes of a setting file.
    bool ReadSettingsFromBytes(QByteArray const& bytes, FilterParametersMap& map);

    // Sets SEna and SEca from the locale maps in the language of the system
    // locale, else "en_US", else the first locale; false when there is none.
    bool FindLocalizedNames(FilterParametersMap& map);

    // Whether the document is a setting of this product and the filter named,
    // with a name; gives its name, category and description (the last only in
    // the system locale's language). Parameters are not read.
    bool ValidateSettings(QXmlStreamReader& reader, QString const& filterName, QString& name,
                          QString& category, QString& description);
    bool ValidateSettingInFile(QString const& path, QString const& filterName, QString& name,
                               QString& category, QString& description);
    bool ValidateSettingBytes(QByteArray const& bytes, QString const& filterName, QString& name,
                              QString& category, QString& description);
};
