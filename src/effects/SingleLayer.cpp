/*
 * Holds one layer's settings and passes them through a string list as seven consecutive items,
 * appended at the end and consumed from the front in the same order.
 */
#include "effects/SingleLayer.h"

#include "effects/TextNumbers.h"

namespace {
constexpr int kLayerItems = 7;
}  // namespace

void SingleLayer::Reset() {
    *this = SingleLayer();
}

void SingleLayer::SetFilename(QString const& name) {
    if (name == fileName_) return;
    fileName_ = name;
    // An unchanged name has returned above, so it keeps the loaded state.
    loaded_ = false;
}

void SingleLayer::AppendValueToStringList(QStringList& items) const {
    items << fileName_ << QString::number(blendMode_) << QString::number(resizeMode_)
          << WriteFloat(opacity_) << QString::number(visible_ ? 1 : 0) << WriteFloat(further_[0])
          << WriteFloat(further_[1]);
}

void SingleLayer::SetValueFromStringList(QStringList& items) {
    // A shorter list leaves both the layer and the list untouched.
    if (items.size() < kLayerItems) return;
    SetFilename(items[0]);
    blendMode_ = ReadInt(items[1]);
    resizeMode_ = ReadInt(items[2]);
    opacity_ = ReadFloat(items[3]);
    visible_ = ReadInt(items[4]) != 0;
    further_[0] = ReadFloat(items[5]);
    further_[1] = ReadFloat(items[6]);
    items.erase(items.begin(), items.begin() + kLayerItems);
}
