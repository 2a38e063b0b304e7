#pragma once

#include <QList>

class QWidget;

// The main working window's Facebook button: runs the upload dialog for the
// photos selected in the window's strip, with the window as parent. Nothing
// happens while the queue is empty. True when a run of the dialog covered
// every queued photo and put each one on the service, so the window's
// unsaved changes are cleared.
bool RunFacebookOutput(QWidget* window, QList<int> const& selectedIds, int queuedCount);
