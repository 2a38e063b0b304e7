#pragma once

#include <QString>
#include <QStringList>

#include "effects/layers/MultipleLayers.h"

namespace velmo::test {

// One visible layer of a layer-list text, as its items stand.
struct LayerItems {
    QString fileName;
    int blendMode = 0;
    QString opacity = QStringLiteral("1");
};

// The layer-list text of `count` layers, layer i as layerAt(i) gives it, the
// layer `current` current: written item by item, as a file or a host may
// bring one, however many layers it holds.
template <class LayerAt>
QString LayerListTextOf(int count, int current, LayerAt const& layerAt) {
    QStringList items = {QString::number(count), QString::number(current)};
    for (int i = 0; i < count; ++i) {
        LayerItems const layer = layerAt(i);
        items << QStringLiteral("0") << layer.fileName << QString::number(layer.blendMode)
              << QStringLiteral("0") << layer.opacity << QStringLiteral("1") << QStringLiteral("0")
              << QStringLiteral("0");
    }
    return items.join(s_Delimiter);
}

}  // namespace velmo::test
