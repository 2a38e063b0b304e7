#pragma once

#include <QByteArray>
#include <QString>

#include "framework/FilterParameters.h"

class QXmlStreamWriter;

// Writes a parameter set as a setting document: the text form (kept in the
// settings store and exchanged by the live filter object) or a setting file.
// Holds no state; every operation answers false when it fails.
class XMLSettingWriter {
public:
    // The document from its root element on, with the filter name given;
    // leaveOutSessionKeys drops SEmo and SEus, as files do. The caller
    // writes the declaration.
    bool WriteSettings(QXmlStreamWriter& writer, FilterParametersMap const& map,
                       QString const& filterName, bool leaveOutSessionKeys);
    // Appends the text form, session keys included, for the live filter.
    bool WriteSettingsToXMLString(QString& text, FilterParametersMap const& map);
    // Writes the live filter's setting file. The old file is replaced only by
    // a complete new one, so a failed write (a full disk) leaves it intact.
    bool WriteSettingsToFile(QString const& path, FilterParametersMap const& map);

    // The bytes of a setting file: UTF-16, little-endian with a byte-order
    // mark, declaring its encoding.
    static QByteArray SettingFileBytes(FilterParametersMap const& map, QString const& filterName);
};
