#include "effects/TextNumbers.h"

#include <cmath>

int ReadInt(QString const& item) {
    return item.toInt(nullptr, 10);
}

float ReadFloat(QString const& item) {
    float const value = item.toFloat();
    return std::isfinite(value) ? value : 0.0f;
}

QString WriteFloat(float value) {
    return QString::number(double(value), 'g', 6);
}
