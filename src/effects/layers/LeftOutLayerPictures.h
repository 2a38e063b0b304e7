#pragma once

#include <QList>
#include <QString>

class QWidget;

// A batch renders photos that may never have been shown, and a layer whose
// picture cannot be drawn is left out of them without a sign. Before it
// renders, the user is told of every such layer: which photo, which layer
// file and why, in one box for the whole batch.

// The text of that box for the queued photos of ids (in that order, each
// with its own look); empty when every visible layer of every photo can be
// drawn. A picture whose name leads to a file is read and decoded off the
// window's thread, which opens no picture and meanwhile paints but takes no
// input: one too large or damaged past its header is named too.
QString LeftOutLayerPicturesText(QList<int> const& ids);

// Shows the box over parent, modally, when the text is not empty, in turn
// with the other boxes that tell; returns once it has been closed.
void TellLeftOutLayerPictures(QWidget* parent, QList<int> const& ids);
