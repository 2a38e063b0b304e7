/*
 * Turns picture paths into the text form of a layer list, adding layers one at a time and
 * serialising the stack at the end.
 */
#include "camera/DoubleExposureLayers.h"

#include "effects/layers/MultipleLayers.h"

namespace {

constexpr float kDoubleExposureOpacity = 0.25f;

}  // namespace

QString DoubleExposureLayers(QStringList const& pictures) {
    MultipleLayers layers;
    layers.Reset();
    for (QString const& path : pictures) {
        int const index = layers.AddNewLayer();
        // GetLayer must not be given a negative index; the layers already made are kept.
        if (index < 0) break;
        SingleLayer& layer = *layers.GetLayer(index);
        layer.SetFilename(path);
        layer.SetBlendMode(SingleLayer::kNormal);
        layer.SetResizeMode(SingleLayer::kNoRotate);
        layer.SetOpacity(kDoubleExposureOpacity);
        layer.SetVisible(true);
    }
    return layers.GetValueAsText();
}
