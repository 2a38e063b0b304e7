#pragma once

#include <QString>

// Default values of the film vocabulary that are built rather than written
// out, rebuilt on every registration.
namespace FilmDefaults {

// The colour text of an RGB colour.
QString ColorText(unsigned char red, unsigned char green, unsigned char blue);
// The colour text of a colour given in HSB, hue as a fraction of a turn.
QString ColorTextFromHSB(double hue, double saturation, double brightness);

// The layer-list texts: an empty list, and a list holding one reset layer.
struct LayerListTexts {
    QString empty;
    QString oneLayer;
};
// Reads the factory settings folder through the live filter object, which
// must exist.
LayerListTexts DefaultLayerLists();

}  // namespace FilmDefaults
