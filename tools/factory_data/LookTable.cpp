/*
 * Reads look tables, a text format with one statement per line, and converts between
 * four-character codes and integer keys. ReadLookTable tidies each line and passes it to ReadLine,
 * which adds to the table built so far; what a line may say depends on what came before it. The
 * filter comes first, then looks, and the lines after a look belong to it until the next one.
 * Values stay text here and keep their line number, so that later checks can still point at the
 * line.
 */
#include "LookTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

QString LineFault(int line, QString const& what) {
    return QStringLiteral("line %1: %2").arg(line).arg(what);
}

// The line without its first word, trimmed.
QString Rest(QString const& line, QString const& word) {
    return line.mid(word.size()).trimmed();
}

bool StartLook(QString const& title, int line, LookTable& table, QString& error) {
    Look look;
    look.line = line;
    int const slash = title.indexOf(QLatin1Char('/'));
    // Split at the first slash: "Film/Teal" gives category "Film" and name "Teal", "Neutral" gives
    // a name and no category, and "A/B/C" gives category "A" and name "B/C". "/Teal" is refused
    // below, because a slash promises a category.
    look.name = (slash < 0 ? title : title.mid(slash + 1)).trimmed();
    if (slash >= 0) look.category = title.left(slash).trimmed();
    if (look.name.isEmpty() || (slash >= 0 && look.category.isEmpty())) {
        error = LineFault(line, QStringLiteral("a look needs a name, and a category before \"/\""));
        return false;
    }
    for (Look const& other : table.looks) {
        // Only the pair has to be unique; the same name may appear in two categories.
        if (other.name == look.name && other.category == look.category) {
            error = LineFault(line, QStringLiteral("the look \"%1\" is there twice").arg(title));
            return false;
        }
    }
    table.looks.append(look);
    return true;
}

bool ReadLine(QString const& line, int number, LookTable& table, QString& error) {
    // One space is enough as separator, because ReadLookTable has already collapsed the white
    // space.
    QString const word = line.section(QLatin1Char(' '), 0, 0);
    if (word == QLatin1String("filter")) {
        if (!table.filterName.isEmpty() || !table.looks.isEmpty()) {
            error = LineFault(number, QStringLiteral("the filter is named once, before the looks"));
            return false;
        }
        table.filterName = Rest(line, word);
        return true;
    }
    if (table.filterName.isEmpty()) {
        error = LineFault(number, QStringLiteral("the table starts by naming its filter"));
        return false;
    }
    // Tested before the keys, since "look" has four letters itself and would pass as a key.
    if (word == QLatin1String("look")) return StartLook(Rest(line, word), number, table, error);
    if (table.looks.isEmpty()) {
        error = LineFault(number, QStringLiteral("\"%1\" stands outside a look").arg(word));
        return false;
    }
    // The reference points into the list and holds only while no look is added, which nothing
    // below does.
    Look& look = table.looks.last();
    if (word == QLatin1String("description")) {
        look.description = Rest(line, word);
        return true;
    }
    if (word == QLatin1String("defaults")) {
        // Values are applied over the defaults wherever the line stands, so the table is held to
        // the order that takes effect.
        if (!look.values.isEmpty()) {
            error = LineFault(number, QStringLiteral("\"defaults\" comes before the values"));
            return false;
        }
        look.defaults = true;
        return true;
    }
    int const key = KeyFromCode(word);
    if (key == 0) {
        error = LineFault(number, QStringLiteral("\"%1\" is no four-character key").arg(word));
        return false;
    }
    // A repeated key is an error, as otherwise the later value would silently win when the look is
    // built.
    for (LookValue const& value : look.values) {
        if (value.key == key) {
            error = LineFault(number, QStringLiteral("%1 is given twice").arg(word));
            return false;
        }
    }
    look.values.append(LookValue{key, Rest(line, word), number});
    return true;
}

}  // namespace

bool ReadLookTable(QString const& text, LookTable& table, QString& error) {
    table = LookTable();
    QStringList const lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Tabs and runs of spaces separate words like one space.
        QString const line = lines[i].simplified();
        // Skipped lines still count, so the numbers in messages match the text file. A "#" further
        // along a line is not a comment and stays part of the text.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (!ReadLine(line, i + 1, table, error)) return false;
    }
    if (table.filterName.isEmpty() || table.looks.isEmpty()) {
        error = QStringLiteral("the table names no filter or holds no look");
        return false;
    }
    return true;
}

bool ReadLookTableFile(QString const& path, LookTable& table, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    if (ReadLookTable(QString::fromUtf8(file.readAll()), table, error)) return true;
    error = QStringLiteral("%1: %2").arg(path, error);
    return false;
}

int KeyFromCode(QString const& code) {
    static QRegularExpression const form(QStringLiteral("^[A-Za-z0-9]{4}$"));
    if (!form.match(code).hasMatch()) return 0;
    unsigned value = 0;
    // The first character ends up in the highest byte: "CFs1" grows from 0x43 over 0x4346 and
    // 0x434673 to 0x43467331. The form check admits ASCII only, so the result fits a positive int
    // and is never the 0 that means failure.
    for (QChar const c : code) value = (value << 8) | static_cast<unsigned char>(c.toLatin1());
    return static_cast<int>(value);
}

QString CodeFromKey(int key) {
    auto const value = static_cast<unsigned>(key);
    QString code;
    // Takes the bytes from the highest down, undoing KeyFromCode: 0x43467331 gives "CFs1" again.
    for (int shift = 24; shift >= 0; shift -= 8) code += QLatin1Char(char((value >> shift) & 0xff));
    return code;
}
