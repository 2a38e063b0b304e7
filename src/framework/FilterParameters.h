#pragma once

#include <QMap>
#include <QVariant>

// A parameter set as a value. Copies share the map until one side changes it,
// so sets travel by value everywhere. A fresh set already holds the three
// per-locale maps of the setting it came from (name, category, description).
class FilterParametersMap {
public:
    QMap<int, QVariant> map;

    FilterParametersMap();
};

// A parameter set with typed access by key.
class FilterParameters : public FilterParametersMap {
public:
    FilterParameters() = default;
    FilterParameters(FilterParametersMap const& other) : FilterParametersMap(other) {}

    // The value under key converted to T (int, bool, double or QString); a
    // missing key or a value that does not convert gives T's empty value.
    // Never detaches the map, so render tasks may read one set concurrently.
    template <class T>
    T GetParameter(int key) const;

    void SetParameter(int key, QVariant const& value) { map.insert(key, value); }
    void Clear() { map.clear(); }
};
