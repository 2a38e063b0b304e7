#pragma once

#include <QString>
#include <QVariantMap>

// Reads a locale map from its text form: triples of locale name, Qt type name
// and value text, all parts joined by " -=- ". A last incomplete triple is
// ignored; a later triple for the same locale replaces an earlier one; a value
// whose type name is unknown or does not convert is stored as an invalid value.
QVariantMap LocaleMapFromText(QString const& text);
