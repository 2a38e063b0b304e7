#include "panels/ChannelMixEqualize.h"

#include <algorithm>

namespace {

constexpr double kTolerance = 0.0001;

bool NearZero(double v) {
    return -kTolerance <= v && v <= kTolerance;
}

// Shares what is left of 100 between b and c.
OtherChannels Share(double a, double b, double c) {
    bool const bZero = NearZero(b);
    bool const cZero = NearZero(c);
    if (bZero && cZero) {
        b = (100.0 - a) / 2.0;
        return {b, 100.0 - (b + a)};
    }
    if (bZero) {
        if (a + c >= 100.0) return {0.0, 100.0 - a};
        double const half = (100.0 - (a + c)) / 2.0;
        return {half, c + half};
    }
    if (cZero) {
        if (a + b >= 100.0) return {100.0 - a, 0.0};
        double const half = (100.0 - (a + b)) / 2.0;
        return {b + half, half};
    }
    if (!NearZero(b + c)) {
        // In proportion to b and c.
        return {(100.0 - a) / (c / b + 1.0), (100.0 - a) / (b / c + 1.0)};
    }
    // Opposite signs cancelling out: no proportion exists, so the smaller one takes it all.
    if (c <= b) return {b, c + (100.0 - a)};
    return {b + (100.0 - a), c};
}

}  // namespace

OtherChannels EqualizeOthers(double changed, double first, double second) {
    if (changed + first + second == 100.0) return {first, second};
    auto [b, c] = Share(changed, first, second);
    // What one channel holds beyond the sliders' range moves to the other.
    double excess = 0.0;
    if (b > kMixLimit) excess = b - kMixLimit;
    if (b < -kMixLimit) excess = -(b + kMixLimit);
    if (c > kMixLimit) excess = -(c - kMixLimit);
    if (c < -kMixLimit) excess = c + kMixLimit;
    return {std::clamp(b - excess, -kMixLimit, kMixLimit),
            std::clamp(c + excess, -kMixLimit, kMixLimit)};
}

QString ChannelMixerText(double red, double green, double blue, bool equalize) {
    // Adding 0 turns a negative zero into "0".
    auto number = [](double v) { return QString::number(v + 0.0, 'g', 6); };
    return QStringLiteral("%1 %2 %3 %4")
        .arg(number(red), number(green), number(blue),
             equalize ? QStringLiteral("1") : QStringLiteral("0"));
}
