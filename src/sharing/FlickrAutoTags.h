#pragma once

#include <QString>

#include "framework/FilterParameters.h"

// The tags a photo's own look gives it on the photo service: the product's
// name, then one quoted tag for each look strip that is on ("Warm Film",
// "Soft Mood", "Square Frame"); the service reads a quoted run as one tag.
QString AutomaticTagText(QString const& productName, FilterParametersMap const& parameters);
