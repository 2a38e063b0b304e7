#pragma once

#include <QString>

// The save dialog's choices as the settings store keeps them, in the filter
// dialog's group under the live filter's internal name.
struct SaveChoices {
    // Missing or unreadable values take their defaults; the folder always
    // comes back absolute and ending in "/".
    static SaveChoices Load(QString const& defaultSuffix);
    void Store() const;

    // True: the selected photos; false: every queued photo.
    bool processSelection = true;
    bool saveToOriginalFolder = false;
    QString saveFolder;
    QString suffix;
    int sizeIndex = 0;
    // -1: the "Custom" preset, whatever its index.
    int presetIndex = -1;
};
