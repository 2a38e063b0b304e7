#pragma once

#include <QList>
#include <QString>

// The factory looks of the product's own look as the shared data folder holds
// them, and what a person is told when it holds none. The application object
// must exist.

struct FactoryLook {
    // "Film", "Mood", "Frame", or empty.
    QString category;
    QString name;
};

// The looks in the shared data folder, in the order of their files; empty
// when the folder is missing or holds none.
QList<FactoryLook> FindFactoryLooks();

// Empty when there are looks; otherwise what is wrong and what to do about it.
QString MissingLooksText();

// The command-line option that lists the looks and ends the program.
inline constexpr char kListLooksOption[] = "--list-looks";
// Whether the program's arguments hold that option.
bool AsksForLookList(int argc, char** argv);

// Writes the folder of the looks and then the looks, one a line ("Film:
// Teal"), to the standard output; without looks, MissingLooksText() to the
// standard error. The program's exit code: 0 with looks, 1 without.
int ListFactoryLooks();

// A box at start when there are no looks.
void WarnWhenLooksAreMissing();
