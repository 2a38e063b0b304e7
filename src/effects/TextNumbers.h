#pragma once

#include <QString>
#include <initializer_list>
#include <optional>

// Numbers of the stored texts. What does not read as a number reads as 0;
// so do "nan" and "inf", which no writer produces and no curve or layer can use.
int ReadInt(QString const& item);
float ReadFloat(QString const& item);
// A float widened to double in the form of C's "%g".
QString WriteFloat(float value);

// The number an item reads as; none for NaN, an infinity and what is no
// number at all.
std::optional<double> ReadFiniteNumber(QString const& item);
// A number held to what its control offers: within [minimum, maximum] as it
// stands, beyond it the nearer end, and NaN, an infinity or what is no number
// at all `reset`, the value a new one gets.
double ReadHeldNumber(QString const& item, double minimum, double maximum, double reset);
// A whole number that names one of codes; any other item `reset`.
int ReadHeldCode(QString const& item, std::initializer_list<int> codes, int reset);
