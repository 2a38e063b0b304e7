// Holding stored values to the ranges of their keys.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "framework/FilterParameters.h"
#include "framework/ParameterTypeRegistry.h"

namespace {

bool IsNumber(QVariant const& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

// The value as a render could use it; none for NaN, an infinity and what
// does not read as a number at all.
std::optional<double> FiniteNumber(QVariant const& value) {
    bool ok = false;
    double const number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number;
}

std::optional<QVariant> HeldCode(QVariant const& value, ParameterRange const& range,
                                 QVariant const& defaultValue) {
    std::optional<double> const number = FiniteNumber(value);
    auto const listed = std::find_if(range.codes.cbegin(), range.codes.cend(),
                                     [&number](int code) { return number == code; });
    if (listed == range.codes.cend()) return defaultValue;
    if (value.typeId() == QMetaType::Int) return std::nullopt;
    return QVariant(*listed);
}

}  // namespace

std::optional<QVariant> ParameterTypeRegistry::Replacement(int key, QVariant const& value) const {
    auto const found = map.constFind(key);
    if (found == map.cend() || !found->range) return std::nullopt;
    bool const whole = found->type == QMetaType::Int;
    if (!whole && found->type != QMetaType::Double) return std::nullopt;
    ParameterRange const& range = *found->range;
    if (!range.codes.isEmpty()) return HeldCode(value, range, found->defaultValue);
    std::optional<double> const number = FiniteNumber(value);
    if (!number) return found->defaultValue;
    bool const within = range.minimum <= *number && *number <= range.maximum;
    // A text is stored as a number: a render reading a text as an int would
    // not read "12.5" at all.
    if (within && IsNumber(value)) return std::nullopt;
    double const held = std::clamp(*number, range.minimum, range.maximum);
    return whole ? QVariant(static_cast<int>(std::trunc(held))) : QVariant(held);
}

QVariant ParameterTypeRegistry::HeldValue(int key, QVariant const& value) const {
    return Replacement(key, value).value_or(value);
}

void ParameterTypeRegistry::HoldToRanges(FilterParametersMap& set) const {
    std::vector<std::pair<int, QVariant>> replaced;
    for (auto entry = set.map.cbegin(); entry != set.map.cend(); ++entry) {
        if (std::optional<QVariant> held = Replacement(entry.key(), *entry)) {
            replaced.emplace_back(entry.key(), std::move(*held));
        }
    }
    for (auto& [key, value] : replaced) set.map.insert(key, std::move(value));
}
