#pragma once

#include <QString>

// What a person is told when a photo cannot be opened: the reason in plain
// words, in a box titled with the product's name. The reader's own message
// stays for logs.
namespace LoadFailureBox {

// readerMessage: the reader's message, empty when memory ran out or the
// failure was of another kind.
QString Text(QString const& path, QString const& readerMessage, bool outOfMemory);
void Show(QString const& text);

}  // namespace LoadFailureBox
