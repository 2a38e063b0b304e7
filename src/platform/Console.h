#pragma once

#include <QString>

// Writes one debug line through Qt's message handler: the text followed by
// one space.
void Zk_WriteToConsole(char const* text);
void Zk_WriteToConsole(QString const& text);
