#include "effects/ChannelMixerData.h"

#include <QStringList>
#include <cmath>
#include <limits>

namespace {

// Weights are used in single precision: a number beyond its range would turn
// every gray into infinity or NaN.
double Weight(QString const& field) {
    bool number = false;
    double const value = field.toDouble(&number);
    if (!number || !(std::fabs(value) <= std::numeric_limits<float>::max())) return 0.0;
    return value;
}

}  // namespace

void ChannelMixerData::SetValueWithText(QString const& text) {
    QStringList const fields = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (fields.size() != 4) return;
    red = Weight(fields[0]);
    green = Weight(fields[1]);
    blue = Weight(fields[2]);
    equalize = fields[3] != QLatin1String("0");
}
