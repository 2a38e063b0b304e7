/*
 * Converts parameter values to their stored text and back, with the registered type choosing how
 * the text is read.
 */
#include "settings/SettingValueText.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// A number a render can use: infinities and NaN are refused along with text
// that is no number.
std::optional<double> FiniteNumber(QString const& text) {
    bool ok = false;
    double const number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number;
}

}  // namespace

QString SettingValueText(QVariant const& value) {
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            // Fifteen digits hide binary rounding: 0.1 + 0.2 is written as 0.3.
            return QString::number(value.toDouble(), 'g', 15);
        default:
            return value.toString();
    }
}

QVariant SettingValueFromText(QMetaType::Type type, QString const& text) {
    switch (type) {
        case QMetaType::Bool:
            // Any other text, "True" and "1" included, gives a valid false rather than an unset
            // value.
            return text == QLatin1String("true");
        case QMetaType::Int: {
            std::optional<double> const number = FiniteNumber(text);
            if (!number) return QVariant();
            // Truncated before the range check, so 2147483647.5 still fits as 2147483647, and -2.7
            // becomes -2. Reading by way of a double also lets "1e3" through as 1000.
            double const whole = std::trunc(*number);
            // Beyond int the conversion would be undefined.
            if (whole < std::numeric_limits<int>::min() ||
                whole > std::numeric_limits<int>::max()) {
                return QVariant();
            }
            return static_cast<int>(whole);
        }
        case QMetaType::Double: {
            std::optional<double> const number = FiniteNumber(text);
            return number ? QVariant(*number) : QVariant();
        }
        case QMetaType::QString:
            return text;
        default:
            return QVariant();
    }
}
