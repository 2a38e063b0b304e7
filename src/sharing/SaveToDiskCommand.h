#pragma once

#include <QList>

class QWidget;

// The main working window's save-to-disk output, for its Save button once it
// has found photos in the queue and saved its own state: builds the save
// dialog over the photos selected in the strip and runs it modally. True when
// the dialog was accepted and its batch covered every queued photo, so that
// the window has no unsaved change left.
bool RunSaveToDisk(QWidget* parent, QList<int> const& selectedIds);
