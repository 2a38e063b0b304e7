#include <QStringList>

#include "effects/MultipleLayers.h"
#include "effects/TextNumbers.h"

QString const s_Delimiter = QStringLiteral("*^*");

namespace {
// The only marker a writer puts before a layer's items.
constexpr int kLayerMarker = 0;
}  // namespace

QString MultipleLayers::GetValueAsText() const {
    if (layers_.empty()) return QStringLiteral("0");
    QStringList items;
    items << QString::number(Count()) << QString::number(currentIndex_);
    for (auto const& layer : layers_) {
        items << QString::number(kLayerMarker);
        layer->AppendValueToStringList(items);
    }
    return items.join(s_Delimiter);
}

void MultipleLayers::SetValueWithText(QString const& text) {
    QStringList items = text.split(s_Delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
    int const count = items.isEmpty() ? 0 : ReadInt(items.takeFirst());
    if (count < 1 || !ReadLayers(items, count)) Reset();
    Sanitize();
}

// False when the text cannot be read as a list: no current index after the
// count, or a layer marker that no writer produces (its items have no known
// meaning, so nothing after it can be trusted).
bool MultipleLayers::ReadLayers(QStringList& items, int count) {
    if (count < Count()) layers_.resize(count);
    if (items.isEmpty()) return false;
    currentIndex_ = ReadInt(items.takeFirst());
    for (int i = 0; i < count && !items.isEmpty(); ++i) {
        if (ReadInt(items.takeFirst()) != kLayerMarker) return false;
        if (i >= Count()) layers_.push_back(std::make_shared<SingleLayer>());
        layers_[i]->SetValueFromStringList(items);
    }
    return true;
}
