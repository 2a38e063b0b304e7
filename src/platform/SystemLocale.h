#pragma once

#include <QLocale>
#include <optional>

namespace platform {

// The user's locale, which picks the language of a stored setting's name and
// orders names the way the user reads them. QLocale::system() unless
// overridden: test machines run in the C locale, so tests pin one.
QLocale SystemLocale();

// Replaces the locale SystemLocale() answers; an empty value restores the user's own.
void OverrideSystemLocale(std::optional<QLocale> locale);

}  // namespace platform
