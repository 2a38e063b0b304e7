#pragma once

#include <QList>
#include <QString>

// The readable source of the factory looks: one table per filter, kept as text
// so that a look can be reviewed and changed like any other source.
//
//     filter ColorFilm
//     look Film / Teal
//         description Cool shadows, warm skin.
//         CFfd 30
//         CFfc rgb 0 128 128
//
// "look" opens a look, named alone or as category " / " name; "description"
// gives its tool tip; "defaults" stores every key of the filter's vocabulary
// at its registered default first; any other line is a four-character key and
// the value's text (forms: see LookValues.h). "#" starts a comment line.
struct LookValue {
    int key = 0;
    QString text;
    int line = 0;
};

struct Look {
    QString category;
    QString name;
    QString description;
    bool defaults = false;
    QList<LookValue> values;
    int line = 0;
};

struct LookTable {
    // The internal name of the filter whose settings folder the looks fill.
    QString filterName;
    QList<Look> looks;
};

// Reads the table; false with a message naming the line at the first fault.
bool ReadLookTable(QString const& text, LookTable& table, QString& error);
// Reads the table file; the message then also names the file.
bool ReadLookTableFile(QString const& path, LookTable& table, QString& error);

// The key a four-character code stands for; 0 when the text is no such code.
int KeyFromCode(QString const& code);
// The four characters of a key.
QString CodeFromKey(int key);
