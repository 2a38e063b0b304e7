/*
 * Holds what filters share around the parameter registry: adding the common keys, copying the
 * registered defaults into a set, and keeping the parameters of a finished render. Keys must be
 * registered before InitializeParameters runs, since it copies only what the registry holds at
 * that moment.
 */
#include "framework/Filter.h"

#include <QVariantMap>

#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"

void Filter::InitializeParameters(FilterParameters& set) {
    auto const& registry = ParameterTypeRegistry::single.map;
    for (auto entry = registry.cbegin(); entry != registry.cend(); ++entry) {
        set.SetParameter(entry.key(), entry->defaultValue);
    }
}

void Filter::RegisterFrameworkParameterTypes() {
    ParameterTypeRegistry& registry = ParameterTypeRegistry::single;
    // Intensity depends on layer support: a filter answering 0 here gets no Intn key, even when
    // OutputIntensityEnabled() is true.
    if (GetOutputLayerSupport() != 0) {
        registry.AddParameter("NLnl"_key, QMetaType::Bool, true, "Create New Layer");
        if (OutputIntensityEnabled()) {
            registry.AddParameter("Intn"_key, QMetaType::Int, 100, "Output Intensity", {20, 100});
        }
    }
    registry.AddParameter("SEna"_key, QMetaType::QString, QString(), "Setting Name");
    registry.AddParameter("SEca"_key, QMetaType::QString, QString(), "Setting Category");
    registry.AddParameter("SEus"_key, QMetaType::Bool, false, "Is a User Setting");
    registry.AddParameter("SEmo"_key, QMetaType::Bool, false, "Setting has been modified");
    // UpdateSetting fills these three maps from setting and lang elements, not from a param's
    // text.
    registry.AddParameter("SEls"_key, QMetaType::QVariantMap, QVariantMap(),
                          "Multi-language Setting Name");
    registry.AddParameter("SElc"_key, QMetaType::QVariantMap, QVariantMap(),
                          "Multi-language Category Name");
    registry.AddParameter("SEld"_key, QMetaType::QVariantMap, QVariantMap(),
                          "Multi-language Description");
}

void Filter::KeepRenderedParameters(FilterParameters const& rendered) {
    std::lock_guard<std::mutex> const hold(renderedLock);
    parameters = rendered;
}
