/*
 * Chooses one language on construction, loads its tables and the English ones from resources, and
 * answers lookups from memory. Text, TextOr and Format all rest on Find, which gives a null string
 * when neither language has the key. Text and TextOr differ only in what they put in place of that
 * null.
 */
#include "StringTables.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace installer {

namespace {

QString const kEnglish = QStringLiteral("en");

// Keeps the part before the first hyphen or underscore, in lower case: "JA_jp" becomes "ja", while
// "fr-CA" becomes "fr", which has no tables and so gives English.
QString LanguageOf(QStringList const& preferredLanguages) {
    if (preferredLanguages.isEmpty()) return kEnglish;
    QString const first = preferredLanguages.first()
                              .section(QLatin1Char('-'), 0, 0)
                              .section(QLatin1Char('_'), 0, 0)
                              .toLower();
    return StringTables::Languages().contains(first) ? first : kEnglish;
}

}  // namespace

StringTables::StringTables(QStringList const& preferredLanguages)
    : language(LanguageOf(preferredLanguages)) {
    for (QString const& table : {QString(kDefaultTable), QString(kInstallerTable)}) {
        // English is loaded first because the next statement reuses it when it is also the chosen
        // language.
        englishTables.insert(table, Load(kEnglish, table));
        tables.insert(table,
                      language == kEnglish ? englishTables.value(table) : Load(language, table));
    }
}

QStringList StringTables::Languages() {
    return {kEnglish, QStringLiteral("ja")};
}

StringTables::Table StringTables::Load(QString const& language, QString const& table) {
    QFile file(QStringLiteral(":/installer/strings/%1/%2.json").arg(language, table));
    Table result;
    if (!file.open(QIODevice::ReadOnly)) return result;
    // Text that is not valid JSON gives an empty object, so the table ends up empty, just as for a
    // file that cannot be opened.
    QJsonObject const object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString()) result.insert(it.key(), it.value().toString());
    }
    return result;
}

QStringList StringTables::Keys(QString const& language, QString const& table) {
    QStringList keys = Load(language, table).keys();
    keys.sort();
    return keys;
}

QString StringTables::Find(QString const& key, QString const& table) const {
    // The named copy keeps the table alive for the iterator taken from it below.
    Table const own = tables.value(table);
    auto const found = own.constFind(key);
    if (found != own.constEnd()) return *found;
    return englishTables.value(table).value(key);
}

QString StringTables::Text(QString const& key, QString const& table) const {
    QString const text = Find(key, table);
    return text.isNull() ? key : text;
}

QString StringTables::TextOr(QString const& key, QString const& fallback,
                             QString const& table) const {
    QString const text = Find(key, table);
    return text.isNull() ? fallback : text;
}

QString StringTables::Format(QString const& key, QString const& value, QString const& table) const {
    return Text(key, table).arg(value);
}

}  // namespace installer
