/*
 * Reads a stored setting's XML into a parameter set. The set is first filled with the registered
 * defaults, which then serve as the list of known keys and, through the type of each value, as the
 * guide to parsing its text. A single forward pass handles setting, lang and param start elements
 * and passes over the rest. An unknown key only adds an error line, while a bad number, missing
 * text or broken XML stops the pass with false, keeping what was stored so far.
 */
#include <QLocale>
#include <QXmlStreamReader>
#include <cmath>
#include <limits>
#include <optional>

#include "framework/Filter.h"
#include "framework/ParameterKey.h"

namespace {

constexpr int kNamesKey = "SEls"_key;
constexpr int kCategoriesKey = "SElc"_key;
constexpr int kDescriptionsKey = "SEld"_key;

void StoreLocaleText(FilterParametersMap& parameters, int key, QString const& locale,
                     QString const& text) {
    // toMap() gives a copy, so the changed map has to be put back. A locale already present gets
    // the new text.
    QVariantMap texts = parameters.map.value(key).toMap();
    texts.insert(locale, text);
    parameters.map.insert(key, texts);
}

// The text as a base-10 integer, else as a number truncated toward zero; no
// value when it is neither or lies beyond the range of int.
std::optional<int> IntFromText(QString const& text) {
    bool ok = false;
    int const whole = text.toInt(&ok, 10);
    if (ok) return whole;
    // Reached by text such as "12.7", which ends as 12 after the cast.
    double const number = text.toDouble(&ok);
    // One past each end of int, and exact in a double: 2147483647.9 still passes and is cut to
    // 2147483647, while 2147483648 is refused. NaN fails both comparisons and is refused too.
    constexpr double kBelow = static_cast<double>(std::numeric_limits<int>::min()) - 1.0;
    constexpr double kAbove = static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
    if (!ok || !(number > kBelow && number < kAbove)) return std::nullopt;
    return static_cast<int>(number);
}

QString KeyText(int key) {
    return QString::number(key);
}

}  // namespace

bool Filter::UpdateSetting(QString const& settingText, FilterParametersMap& parameters,
                           QString& errors) {
    FilterParameters defaults;
    InitializeParameters(defaults);
    // Drops whatever the caller's set held before.
    parameters = defaults;

    QXmlStreamReader reader(settingText);
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (!reader.isStartElement()) continue;
        QXmlStreamAttributes const attributes = reader.attributes();
        QStringView const name = reader.name();
        if (name == u"setting") {
            bool ok = false;
            double const version = attributes.value(QLatin1String("zkxml_version")).toDouble(&ok);
            // A missing, unreadable or zero version marks the older format, whose single name and
            // category are filed under the system's locale. Newer settings bring theirs in lang
            // elements.
            if (ok && version != 0) continue;
            QString const locale = QLocale::system().name();
            StoreLocaleText(parameters, kNamesKey, locale,
                            attributes.value(QLatin1String("name")).toString());
            StoreLocaleText(parameters, kCategoriesKey, locale,
                            attributes.value(QLatin1String("category")).toString());
        } else if (name == u"lang") {
            QString const locale = attributes.value(QLatin1String("locale")).toString();
            QString const settingName = attributes.value(QLatin1String("name")).toString();
            if (locale.isEmpty() || settingName.isEmpty()) continue;
            StoreLocaleText(parameters, kNamesKey, locale, settingName);
            StoreLocaleText(parameters, kCategoriesKey, locale,
                            attributes.value(QLatin1String("category")).toString());
            StoreLocaleText(parameters, kDescriptionsKey, locale,
                            attributes.value(QLatin1String("desc")).toString());
        } else if (name == u"param") {
            QString const keyText = attributes.value(QLatin1String("keyid")).toString();
            bool ok = false;
            int const key = static_cast<int>(keyText.toUInt(&ok, 10));
            if (!ok) {
                errors += QStringLiteral("keyid \"%1\" was not a number\n").arg(keyText);
                return false;
            }
            auto const held = parameters.map.constFind(key);
            if (held == parameters.map.cend()) {
                errors += QStringLiteral("keyid %1 does not exist in the new settings\n")
                              .arg(KeyText(key));
                continue;
            }
            // Kept as a number because the inserts below may detach the map and invalidate held.
            int const type = held->typeId();
            // Moves on to the element's text. An empty element yields its end tag here, so it
            // stops the read even for a text parameter.
            reader.readNext();
            if (!reader.isCharacters()) {
                errors +=
                    QStringLiteral("There were no characters for keyid \"%1\" \n").arg(keyText);
                return false;
            }
            QString const text = reader.text().toString();
            switch (type) {
                case QMetaType::Bool:
                    // "0" and "false", in any letter case, read as false and other text as true,
                    // so this case cannot fail.
                    parameters.map.insert(key, QVariant(text).toBool());
                    break;
                case QMetaType::Int: {
                    std::optional<int> const value = IntFromText(text);
                    if (!value) {
                        errors += QStringLiteral("could not convert \"%1\" to int for key %2\n")
                                      .arg(text, KeyText(key));
                        return false;
                    }
                    parameters.map.insert(key, *value);
                    break;
                }
                case QMetaType::Double: {
                    // Infinities and NaN are refused like text that is no
                    // number: no render can use them.
                    double const value = text.toDouble(&ok);
                    if (!ok || !std::isfinite(value)) {
                        errors += QStringLiteral("could not convert \"%1\" to double for key %2\n")
                                      .arg(text, KeyText(key));
                        return false;
                    }
                    parameters.map.insert(key, value);
                    break;
                }
                case QMetaType::QString:
                    parameters.map.insert(key, text);
                    break;
                default:
                    // The locale maps and other compound values are not read
                    // from a parameter's text.
                    break;
            }
        }
    }
    // The loop also ends on an XML error, for example when the text is cut off before its closing
    // tags. Values read up to there stay in parameters.
    if (reader.hasError()) {
        errors += QStringLiteral("Error found while trying to read setting\n");
        return false;
    }
    // True can still come with lines in errors, left by unknown keys.
    return true;
}
