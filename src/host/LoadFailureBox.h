#pragma once

#include <QString>

class ImageIOException;
class QObject;

// What a person is told when a photo cannot be opened: the reason in plain
// words, in a box titled with the product's name. The reader's own message
// stays for logs.
namespace LoadFailureBox {

// error: the reader's, null when memory ran out or the failure was of another
// kind; whyMemoryShort: where memory ran out, the reader's refusal with its
// figures (PhotoRefusedException), if it gave one.
QString Text(QString const& path, ImageIOException const* error, bool outOfMemory,
             QString const& whyMemoryShort = {});
// Over the window the photo was asked for in, not in the middle of the
// screen: the open modal window (an output dialog during its batch), else
// the filter dialog in which the photos are worked on, when it is shown.
// While another box that only tells is open, this one waits for its turn
// (TellInTurn) and Show returns at once. GUI thread only.
void Show(QString const& text, QObject const* filterDialog);

}  // namespace LoadFailureBox
