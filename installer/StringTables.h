#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace installer {

// The installer's localised texts: two tables, "Localizable" (the default)
// and "installer" (the names that also name folders), each kept per language
// as a JSON object of key and text. A key missing from the user's language is
// taken from English, and a key missing there too reads as the key itself.
class StringTables {
public:
    static constexpr char kDefaultTable[] = "Localizable";
    static constexpr char kInstallerTable[] = "installer";

    // Tables for the language of the first preferred language ("ja-JP" and
    // "ja" both give Japanese); English for any language without tables.
    explicit StringTables(QStringList const& preferredLanguages);

    // The language whose tables are used, "en" or "ja".
    QString Language() const { return language; }

    QString Text(QString const& key, QString const& table = kDefaultTable) const;
    // The text, or fallback when neither the language nor English has the key.
    QString TextOr(QString const& key, QString const& fallback,
                   QString const& table = kDefaultTable) const;
    // The text with its one placeholder ("%1") filled.
    QString Format(QString const& key, QString const& value,
                   QString const& table = kDefaultTable) const;

    // Every key of a table in a language, for checking that translations are complete.
    static QStringList Keys(QString const& language, QString const& table);

    // The languages that have tables.
    static QStringList Languages();

private:
    using Table = QHash<QString, QString>;
    static Table Load(QString const& language, QString const& table);
    QString Find(QString const& key, QString const& table) const;

    QString language;
    QHash<QString, Table> tables;         // by table name, the user's language
    QHash<QString, Table> englishTables;  // by table name
};

}  // namespace installer
