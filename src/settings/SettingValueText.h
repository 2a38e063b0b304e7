#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

// The text a parameter value is stored as in setting XML: taken from the value
// itself whatever its key's registered type; doubles with 15 significant
// digits, as stored files hold them.
QString SettingValueText(QVariant const& value);

// The value of a stored text for a key registered with the type: bool (true
// only for "true"), int (a decimal number truncated toward zero), double or
// string. An invalid value leaves the key unset: text that is no finite
// number or an int out of range, and every other type.
QVariant SettingValueFromText(QMetaType::Type type, QString const& text);
