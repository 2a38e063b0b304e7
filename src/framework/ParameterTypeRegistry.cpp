/*
 * Stores and looks up parameter data by key: both registrations write whole entries into the map,
 * and the getters read them without adding any.
 */
#include "framework/ParameterTypeRegistry.h"

#include <utility>

ParameterTypeRegistry ParameterTypeRegistry::single;

void ParameterTypeRegistry::AddParameter(int key, QMetaType::Type type,
                                         QVariant const& defaultValue, QString description) {
    // With no range, Replacement returns nothing and HeldValue hands every value back unchanged.
    map.insert(key, ParameterData{type, defaultValue, std::move(description), std::nullopt});
}

void ParameterTypeRegistry::AddParameter(int key, QMetaType::Type type,
                                         QVariant const& defaultValue, QString description,
                                         ParameterRange range) {
    // Replacement applies the range only to Int and Double keys.
    map.insert(key, ParameterData{type, defaultValue, std::move(description), std::move(range)});
}

QMetaType::Type ParameterTypeRegistry::GetTypeForKey(int key) const {
    // constFind neither inserts a missing key nor detaches a shared map.
    auto const found = map.constFind(key);
    return found == map.cend() ? QMetaType::UnknownType : found->type;
}

QString ParameterTypeRegistry::GetDescriptionForKey(int key) const {
    auto const found = map.constFind(key);
    // An unregistered key gives an empty text.
    return found == map.cend() ? QString() : found->description;
}

std::optional<ParameterRange> ParameterTypeRegistry::GetRangeForKey(int key) const {
    auto const found = map.constFind(key);
    return found == map.cend() ? std::nullopt : found->range;
}
