#pragma once

#include <QList>
#include <QString>

#include "LookTable.h"
#include "framework/FilterParameters.h"

// The setting file of a look is written by the settings store itself from the
// parameter set below. The keys are checked against the parameter registry,
// which must hold the vocabulary of the table's filter, and only it.

// The language the factory looks are named in.
inline constexpr char kLookLanguage[] = "en_US";

// The keys the Velmo look's Film, Lens ("Mood") or Frame gate switches, for a
// look of that category; empty for any other category.
QList<int> LookGroupKeys(QString const& category);

// The parameter set of a look: its name, category and description, the
// filter's registered defaults when it asks for them (the film vocabulary:
// no framework key and no random seed, which stay the user's), then its own
// values. A look of the Film, Mood or Frame category holds every key of its
// group (the defaults where it gives no value) and no other, and names itself
// in its group's partial-setting key, so that the look strips show it as chosen.
bool LookParameters(Look const& look, FilterParametersMap& map, QString& error);

// Writes one setting file per look into folder (the filter's factory settings
// folder, made when missing), after removing the setting files it held, so
// that a look renamed in the table leaves no file behind.
bool WriteLookTable(LookTable const& table, QString const& folder, QString& error);
