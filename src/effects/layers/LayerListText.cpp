#include <QStringList>
#include <algorithm>

#include "effects/TextNumbers.h"
#include "effects/layers/MultipleLayers.h"

QString const s_Delimiter = QStringLiteral("*^*");

namespace {
// The only marker a writer puts before a layer's items.
constexpr int kLayerMarker = 0;
// The count and the current index come before the layers, each of which is
// its marker and its seven items.
constexpr int kListItems = 2;
constexpr int kItemsPerLayer = 8;

// The text up to the end of the items of the first kMaximumLayers layers:
// what follows is never read, so a text of thousands of layers is not
// split whole.
QString ReadablePart(QString const& text) {
    int const items = kListItems + MultipleLayers::kMaximumLayers * kItemsPerLayer;
    qsizetype end = -s_Delimiter.size();
    for (int i = 0; i < items; ++i) {
        end = text.indexOf(s_Delimiter, end + s_Delimiter.size());
        if (end < 0) return text;
    }
    return text.left(end);
}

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
    QStringList items =
        ReadablePart(text).split(s_Delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
    int const count = items.isEmpty() ? 0 : ReadInt(items.takeFirst());
    if (count < 1 || !ReadLayers(items, count)) Reset();
    Sanitize();
}

// False when the text cannot be read as a list: no current index after the
// count, or a layer marker that no writer produces (its items have no known
// meaning, so nothing after it can be trusted).
bool MultipleLayers::ReadLayers(QStringList& items, int count) {
    int const kept = std::min(count, kMaximumLayers);
    if (kept < Count()) layers_.resize(kept);
    if (items.isEmpty()) return false;
    currentIndex_ = ReadInt(items.takeFirst());
    // A list cut to its first layers: a current index among the layers left
    // out moves to the last one kept.
    if (currentIndex_ >= kept && currentIndex_ < count) currentIndex_ = kept - 1;
    for (int i = 0; i < kept && !items.isEmpty(); ++i) {
        if (ReadInt(items.takeFirst()) != kLayerMarker) return false;
        if (i >= Count()) layers_.push_back(std::make_shared<SingleLayer>());
        layers_[i]->SetValueFromStringList(items);
    }
    return true;
}
