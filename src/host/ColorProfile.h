#pragma once

#include <QByteArray>

// The colour profile a photo is kept and written with: its own embedded ICC
// profile when that is a readable RGB profile, sRGB otherwise.
QByteArray UsableRgbProfile(QByteArray const& embedded);

// The ICC rendering intent the profile's header names (0 perceptual when unreadable).
int RenderingIntentOf(QByteArray const& profile);
