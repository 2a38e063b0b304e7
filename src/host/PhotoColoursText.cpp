/*
 * Picks a whole translated sentence ending for each kind of colours, looked up at call time, so it
 * follows the translators installed then.
 */
#include "host/PhotoColoursText.h"

#include <QCoreApplication>

QString PhotoColoursText(PhotoColours colours) {
    switch (colours) {
        case PhotoColours::kGrayscale:
            return QCoreApplication::translate(
                "PhotoColours", "a black-and-white (grayscale) photo, not a colour one.");
        case PhotoColours::kCmyk:
            return QCoreApplication::translate(
                "PhotoColours", "a CMYK photo, as made for printing, not an RGB colour one.");
        case PhotoColours::kOther:
            return QCoreApplication::translate(
                "PhotoColours", "a photo whose colours are neither RGB nor grayscale.");
        // RGB falls through to the empty string, which PhotoIntake::TakeFile reads as no refusal,
        // so the photo is taken.
        case PhotoColours::kRgb:
            break;
    }
    return QString();
}
