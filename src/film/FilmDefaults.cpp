/*
 * Builds default values as text: colours go through ZkColor and layer lists through
 * MultipleLayers, so the defaults take the form those classes write themselves.
 */
#include "film/FilmDefaults.h"

#include <algorithm>

#include "effects/layers/MultipleLayers.h"
#include "imaging/ZkColor.h"
#include "imaging/ZkColorUtil.h"

namespace FilmDefaults {

QString ColorText(unsigned char red, unsigned char green, unsigned char blue) {
    ZkColor color;
    color.SetRGB(red, green, blue);
    return color.GetComponentsAsText();
}

QString ColorTextFromHSB(double hue, double saturation, double brightness) {
    double const hsb[3] = {hue, saturation, brightness};
    double rgb[3] = {};  // a hue outside one turn leaves the outputs as they are
    ZkColorUtil::HSBtoRGB(hsb, rgb);
    unsigned char bytes[3];
    for (int i = 0; i < 3; ++i) {
        // Clamped first, since a double outside the byte's range has no defined conversion. The
        // cast then cuts the fraction, so 0.75 gives 191.25 and is stored as 191.
        double const channel = rgb[i] < 0.0 ? 0.0 : std::min(rgb[i], 1.0);
        bytes[i] = static_cast<unsigned char>(channel * 255.0);
    }
    return ColorText(bytes[0], bytes[1], bytes[2]);
}

LayerListTexts DefaultLayerLists() {
    MultipleLayers layers;
    layers.Reset();
    LayerListTexts texts;
    texts.empty = layers.GetValueAsText();
    layers.AddNewLayer();
    texts.oneLayer = layers.GetValueAsText();
    return texts;
}

}  // namespace FilmDefaults
