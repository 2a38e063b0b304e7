#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

// What the process knows of every parameter key: its value type, the default
// a fresh set gets and a description written beside it in setting XML. Filled
// and read on the GUI thread only; entries are replaced but never removed.
class ParameterTypeRegistry {
public:
    struct ParameterData {
        QMetaType::Type type = QMetaType::UnknownType;
        QVariant defaultValue;
        QString description;
    };

    QMap<int, ParameterData> map;
    // Keys left out whenever parameters are handed out or written as setting XML.
    QList<int> excludedKeys;

    static ParameterTypeRegistry single;

    void AddParameter(int key, QMetaType::Type type, QVariant const& defaultValue,
                      QString description);
    // UnknownType for a key that is not registered.
    QMetaType::Type GetTypeForKey(int key) const;
    QString GetDescriptionForKey(int key) const;
};
