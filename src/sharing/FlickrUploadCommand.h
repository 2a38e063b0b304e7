#pragma once

#include <QList>

class QWidget;

// The main working window's Flickr output, for its Flickr button: with
// photos in the queue, builds the Flickr dialog over the photos selected in
// the strip and runs it modally. True when a run of the dialog covered every
// queued photo and put each one on the service, so that the window has no
// unsaved change left.
bool RunFlickrUpload(QWidget* parent, QList<int> const& selectedIds);
