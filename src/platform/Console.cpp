#include "platform/Console.h"

#include <QtGlobal>

void Zk_WriteToConsole(char const* text) {
    Zk_WriteToConsole(QString::fromLatin1(text));
}

// The text goes to the handler as it is: a round trip through the local 8-bit
// encoding and back as Latin-1 would garble every letter outside ASCII.
void Zk_WriteToConsole(QString const& text) {
    qt_message_output(QtDebugMsg, QMessageLogContext(), text + QLatin1Char(' '));
}
