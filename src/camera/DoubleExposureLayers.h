#pragma once

#include <QString>
#include <QStringList>

// The layer list of a double exposure, as the camera window lays the chosen
// pictures over a photo: one layer per picture, in order, blended Normal,
// not rotated, at a quarter's opacity, visible. A list holds at most
// MultipleLayers::kMaximumLayers layers: the pictures past them are left out
// here, so whoever offers more tells the user of them.
QString DoubleExposureLayers(QStringList const& pictures);
