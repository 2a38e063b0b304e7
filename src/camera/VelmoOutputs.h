#pragma once

#include <QList>
#include <functional>

class QWidget;

// The main working window's three outputs. Their dialogs live in a layer
// above this one, so the program registers them at start-up; the window
// disables the button of an output that nobody registered.
enum class VelmoOutput { SaveToDisk, Flickr, Facebook };

// Runs one output modally over parent for the photos selected in the batch
// strip, with the number of queued photos; true when the output wrote or
// uploaded every queued photo, so that no change is left unsaved.
using VelmoOutputCommand =
    std::function<bool(QWidget* parent, QList<int> const& selectedIds, int queuedCount)>;

// An empty command unregisters the output. GUI thread only.
void RegisterVelmoOutput(VelmoOutput output, VelmoOutputCommand command);
// The registered command; empty when none is.
VelmoOutputCommand const& RegisteredVelmoOutput(VelmoOutput output);
