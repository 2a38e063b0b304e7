#include "effects/layers/SingleLayer.h"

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
    loaded_ = false;
}

void SingleLayer::AppendValueToStringList(QStringList& items) const {
    items << fileName_ << QString::number(blendMode_) << QString::number(resizeMode_)
          << WriteFloat(opacity_) << QString::number(visible_ ? 1 : 0) << WriteFloat(further_[0])
          << WriteFloat(further_[1]);
}

// Each number is held to what the layer composition control offers, and
// what is no number takes a new layer's value: a stored text then draws what
// the control shows. The two further numbers, which no render reads, only
// lose what is no number.
void SingleLayer::SetValueFromStringList(QStringList& items) {
    if (items.size() < kLayerItems) return;
    SingleLayer const reset;
    SetFilename(items[0]);
    blendMode_ = ReadHeldCode(items[1], {kNormal, kMultiply, kScreen, kOverlay}, reset.blendMode_);
    resizeMode_ = ReadHeldCode(items[2], {kUnconstrained, kNoRotate}, reset.resizeMode_);
    opacity_ = float(ReadHeldNumber(items[3], 0.0, 1.0, reset.opacity_));
    visible_ = ReadInt(items[4]) != 0;
    further_[0] = ReadFloat(items[5]);
    further_[1] = ReadFloat(items[6]);
    items.erase(items.begin(), items.begin() + kLayerItems);
}
