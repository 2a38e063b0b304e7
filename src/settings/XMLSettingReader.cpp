#include "settings/XMLSettingReader.h"

#include <QVariantMap>
#include <QXmlStreamReader>
#include <optional>

#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "framework/ProductIdentity.h"
#include "platform/SystemLocale.h"
#include "settings/SettingFileInput.h"
#include "settings/SettingValueText.h"

namespace {

QString Attribute(QXmlStreamReader const& reader, QLatin1String name) {
    return reader.attributes().value(name).toString();
}

// "1" and "1.0" alike.
bool IsVersionOne(QXmlStreamReader const& reader) {
    bool ok = false;
    double const version = reader.attributes().value(QLatin1String("zkxml_version")).toDouble(&ok);
    return ok && version == 1.0;
}

// A parameter key written as an unsigned decimal number of at most 32 bits:
// digits only, no sign, no spaces.
std::optional<int> KeyId(QXmlStreamReader const& reader) {
    QStringView const text = reader.attributes().value(QLatin1String("keyid"));
    if (text.isEmpty()) return std::nullopt;
    quint64 value = 0;
    for (QChar const c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + static_cast<quint64>(c.unicode() - '0');
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<int>(static_cast<quint32>(value));
}

void SetLocaleEntry(FilterParametersMap& map, int key, QString const& locale, QString const& text) {
    QVariant& slot = map.map[key];
    QVariantMap entries = slot.toMap();
    // The set lets go of its share first, so the insert does not copy the
    // whole map: a file naming many languages would take quadratic time.
    slot.clear();
    entries.insert(locale, text);
    slot = QVariant(std::move(entries));
}

// A lang element with both a locale and a name sets that locale's name,
// category and description; any other is ignored.
void ReadLanguage(QXmlStreamReader const& reader, FilterParametersMap& map) {
    QString const locale = Attribute(reader, QLatin1String("locale"));
    QString const name = Attribute(reader, QLatin1String("name"));
    if (locale.isEmpty() || name.isEmpty()) return;
    SetLocaleEntry(map, "SEls"_key, locale, name);
    SetLocaleEntry(map, "SElc"_key, locale, Attribute(reader, QLatin1String("category")));
    SetLocaleEntry(map, "SEld"_key, locale, Attribute(reader, QLatin1String("desc")));
}

// A setting file may come from anywhere: its numbers are held to their keys'
// ranges as they are read, before anything renders them. A key with a range
// is always set, even by an empty text or one that is no number of its type
// (its default) or by a number beyond the type (the range's nearer end): a
// set read into a live look must not leave it the value an earlier look gave.
void ReadParameterValue(QXmlStreamReader& reader, int key, FilterParametersMap& map) {
    ParameterTypeRegistry const& registry = ParameterTypeRegistry::single;
    bool const ranged = registry.GetRangeForKey(key).has_value();
    QXmlStreamReader::TokenType const token = reader.readNext();
    bool const empty = token == QXmlStreamReader::EndElement;
    if (token != QXmlStreamReader::Characters && !(ranged && empty)) return;
    QString const text = empty ? QString() : reader.text().toString();
    QVariant const value = SettingValueFromText(registry.GetTypeForKey(key), text);
    if (value.isValid()) {
        map.map.insert(key, registry.HeldValue(key, value));
    } else if (ranged) {
        map.map.insert(key, registry.HeldValue(key, text));
    }
}

QString SystemLocaleName() {
    return platform::SystemLocale().name();
}

}  // namespace

bool XMLSettingReader::ReadSettings(QXmlStreamReader& reader, FilterParametersMap& map) {
    bool badKey = false;
    while (!badKey && !reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        QStringView const element = reader.name();
        if (element == QLatin1String("setting")) {
            if (!IsVersionOne(reader)) return false;
        } else if (element == QLatin1String("lang")) {
            ReadLanguage(reader, map);
        } else if (element == QLatin1String("param")) {
            std::optional<int> const key = KeyId(reader);
            if (key) {
                ReadParameterValue(reader, *key, map);
            } else {
                badKey = true;
            }
        }
    }
    if (badKey || reader.hasError()) {
        map.map.clear();
        return false;
    }
    return FindLocalizedNames(map);
}

bool XMLSettingReader::ReadSettingsFromXMLString(QString const& text, FilterParametersMap& map) {
    QXmlStreamReader reader(text);
    return ReadSettings(reader, map);
}

bool XMLSettingReader::ReadSettingsFromFile(QString const& path, FilterParametersMap& map) {
    QByteArray bytes;
    return ReadSettingFileBytes(path, bytes) && ReadSettingsFromBytes(bytes, map);
}

bool XMLSettingReader::ReadSettingsFromBytes(QByteArray const& bytes, FilterParametersMap& map) {
    QXmlStreamReader reader;
    if (!PrepareSettingReader(bytes, reader)) {
        map.map.clear();
        return false;
    }
    return ReadSettings(reader, map);
}

bool XMLSettingReader::FindLocalizedNames(FilterParametersMap& map) {
    map.map.insert("SEna"_key, QString());
    map.map.insert("SEca"_key, QString());
    QVariantMap const names = map.map.value("SEls"_key).toMap();
    if (names.isEmpty()) return false;
    QString locale = SystemLocaleName();
    if (!names.contains(locale)) {
        locale =
            names.contains(QStringLiteral("en_US")) ? QStringLiteral("en_US") : names.firstKey();
    }
    map.map.insert("SEna"_key, names.value(locale).toString());
    map.map.insert("SEca"_key, map.map.value("SElc"_key).toMap().value(locale).toString());
    return true;
}

bool XMLSettingReader::ValidateSettings(QXmlStreamReader& reader, QString const& filterName,
                                        QString& name, QString& category, QString& description) {
    IProductIdentity const* const identity = RegisteredProductIdentity();
    QString const product = identity ? identity->GetProductFolderName() : QString();
    FilterParametersMap found;
    bool sawSetting = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        if (reader.name() == QLatin1String("setting")) {
            if (!IsVersionOne(reader)) return false;
            if (Attribute(reader, QLatin1String("set")) != product ||
                Attribute(reader, QLatin1String("filter")) != filterName) {
                name.clear();
                category.clear();
                return false;
            }
            sawSetting = true;
        } else if (reader.name() == QLatin1String("lang")) {
            ReadLanguage(reader, found);
        }
    }
    name.clear();
    category.clear();
    // A document without a setting element never showed whose it is.
    if (reader.hasError() || !sawSetting || !FindLocalizedNames(found)) return false;
    name = found.map.value("SEna"_key).toString();
    category = found.map.value("SEca"_key).toString();
    description = found.map.value("SEld"_key).toMap().value(SystemLocaleName()).toString();
    return true;
}

bool XMLSettingReader::ValidateSettingInFile(QString const& path, QString const& filterName,
                                             QString& name, QString& category,
                                             QString& description) {
    QByteArray bytes;
    return ReadSettingFileBytes(path, bytes) &&
           ValidateSettingBytes(bytes, filterName, name, category, description);
}

bool XMLSettingReader::ValidateSettingBytes(QByteArray const& bytes, QString const& filterName,
                                            QString& name, QString& category,
                                            QString& description) {
    QXmlStreamReader reader;
    if (!PrepareSettingReader(bytes, reader)) {
        name.clear();
        category.clear();
        return false;
    }
    return ValidateSettings(reader, filterName, name, category, description);
}
