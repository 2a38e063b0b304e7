#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

class FilterParametersMap;

// The values a number key may hold: the range its control offers, or, for a
// key that names one of a few codes, those codes. Whatever a stored set says,
// no value outside it reaches a render, so no setting file can make a render
// slower or larger than the controls can.
struct ParameterRange {
    double minimum = 0.0;
    double maximum = 0.0;
    // When not empty, the only values the key takes.
    QList<int> codes = {};

    static ParameterRange OneOf(QList<int> codes) { return {0.0, 0.0, std::move(codes)}; }
};

// What the process knows of every parameter key: its value type, the default
// a fresh set gets, a description written beside it in setting XML and, for
// number keys, the values it may hold. Filled and read on the GUI thread
// only; entries are replaced but never removed.
class ParameterTypeRegistry {
public:
    struct ParameterData {
        QMetaType::Type type = QMetaType::UnknownType;
        QVariant defaultValue;
        QString description;
        std::optional<ParameterRange> range;
    };

    QMap<int, ParameterData> map;
    // Keys left out whenever parameters are handed out or written as setting XML.
    QList<int> excludedKeys;

    static ParameterTypeRegistry single;

    // Registering a key again replaces all it was registered with, its range
    // included.
    void AddParameter(int key, QMetaType::Type type, QVariant const& defaultValue,
                      QString description);
    void AddParameter(int key, QMetaType::Type type, QVariant const& defaultValue,
                      QString description, ParameterRange range);
    // UnknownType for a key that is not registered.
    QMetaType::Type GetTypeForKey(int key) const;
    QString GetDescriptionForKey(int key) const;
    // None for a key that is not registered or holds any value.
    std::optional<ParameterRange> GetRangeForKey(int key) const;

    // The value held to the key's range: a number within it as it stands, a
    // number beyond it at the nearer end (in the key's type, an int truncated
    // toward zero), and anything that is no finite number (NaN, an infinity,
    // a text that is no number) the key's default, as is a value that is not
    // one of the key's codes. A key without a range keeps every value.
    QVariant HeldValue(int key, QVariant const& value) const;
    // Every value of the set held so. A set whose values all stand is left
    // as it is, not even detached.
    void HoldToRanges(FilterParametersMap& set) const;

private:
    // What the value becomes, or nothing when it stands.
    std::optional<QVariant> Replacement(int key, QVariant const& value) const;
};
