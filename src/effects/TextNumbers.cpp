/*
 * Converts list items to numbers and back; text that doesn't parse gives 0, no value or the
 * caller's reset.
 */
#include "effects/TextNumbers.h"

#include <algorithm>
#include <cmath>

int ReadInt(QString const& item) {
    return item.toInt(nullptr, 10);
}

float ReadFloat(QString const& item) {
    float const value = item.toFloat();
    return std::isfinite(value) ? value : 0.0f;
}

// Six significant digits are kept, so 0.12345678 comes back as 0.123457.
QString WriteFloat(float value) {
    return QString::number(double(value), 'g', 6);
}

std::optional<double> ReadFiniteNumber(QString const& item) {
    bool number = false;
    double const value = item.toDouble(&number);
    if (!number || !std::isfinite(value)) return std::nullopt;
    return value;
}

double ReadHeldNumber(QString const& item, double minimum, double maximum, double reset) {
    std::optional<double> const value = ReadFiniteNumber(item);
    // With limits 0 and 1, 7 gives 1 but abc gives reset.
    return value ? std::clamp(*value, minimum, maximum) : reset;
}

int ReadHeldCode(QString const& item, std::initializer_list<int> codes, int reset) {
    bool number = false;
    int const value = item.toInt(&number, 10);
    // A failed parse also yields 0, which could be a listed code, so number is tested first.
    return number && std::find(codes.begin(), codes.end(), value) != codes.end() ? value : reset;
}
