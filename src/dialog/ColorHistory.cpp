/*
 * Loads the colours from QSettings, keeps them in a list of fixed length and stores them back
 * under their index.
 */
#include "dialog/ColorHistory.h"

#include <QSettings>

namespace {

QString const kGroup = QStringLiteral("ColorHistory");

}  // namespace

ColorHistory::ColorHistory() : colors(kSize) {
    QSettings settings;
    settings.beginGroup(kGroup);
    for (int i = 0; i < kSize; ++i) {
        colors[i].SetComponentsFromText(settings.value(QString::number(i), QString()).toString());
    }
}

ColorHistory::~ColorHistory() {
    QSettings settings;
    settings.beginGroup(kGroup);
    for (int i = 0; i < kSize; ++i) {
        settings.setValue(QString::number(i), colors[i].GetComponentsAsText());
    }
}

void ColorHistory::AddColorToHistory(ZkColor const& c) {
    // Removing one entry before adding another keeps the length at kSize, so indexes 0 to 5 stay
    // valid.
    colors.pop_back();
    colors.prepend(c);
}

ZkColor ColorHistory::GetRecentColor(int i) const {
    return colors.at(i);
}
