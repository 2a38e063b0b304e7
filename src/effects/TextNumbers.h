#pragma once

#include <QString>

// Numbers of the stored texts. What does not read as a number reads as 0;
// so do "nan" and "inf", which no writer produces and no curve or layer can use.
int ReadInt(QString const& item);
float ReadFloat(QString const& item);
// A float widened to double in the form of C's "%g".
QString WriteFloat(float value);
