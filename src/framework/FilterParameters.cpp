/*
 * Seeds a fresh set with its three locale maps and reads values back as a requested type,
 * converting where the stored type differs.
 */
#include "framework/FilterParameters.h"

#include <QString>
#include <QVariantMap>

#include "framework/ParameterKey.h"

FilterParametersMap::FilterParametersMap() {
    for (int key : {"SEls"_key, "SElc"_key, "SEld"_key}) map.insert(key, QVariantMap());
}

template <class T>
T FilterParameters::GetParameter(int key) const {
    auto const found = map.constFind(key);
    if (found == map.cend()) return T();
    QMetaType const wanted = QMetaType::fromType<T>();
    if (found->metaType() == wanted) return found->template value<T>();
    // convert() works in place, so a copy is converted and the stored value keeps its type.
    QVariant converted = *found;
    return converted.convert(wanted) ? converted.template value<T>() : T();
}

// Other files see only the declaration, so a further T needs its own line here to link.
template int FilterParameters::GetParameter<int>(int) const;
template bool FilterParameters::GetParameter<bool>(int) const;
template double FilterParameters::GetParameter<double>(int) const;
template QString FilterParameters::GetParameter<QString>(int) const;
