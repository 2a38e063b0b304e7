/*
 * Splits the text once, then walks the parts in steps of three.
 */
#include "framework/LocaleMapText.h"

#include <QMetaType>
#include <QStringList>

QVariantMap LocaleMapFromText(QString const& text) {
    QStringList const parts = text.split(QStringLiteral(" -=- "), Qt::KeepEmptyParts);
    QVariantMap locales;
    // Five parts give one entry: at i = 3, 5 < 5 fails.
    for (qsizetype i = 0; i + 2 < parts.size(); i += 3) {
        QVariant value(parts[i + 2]);
        value.convert(QMetaType::fromName(parts[i + 1].toLatin1()));
        locales.insert(parts[i], value);
    }
    return locales;
}
