#pragma once

#include <QString>
#include <string>

// A listing of what a photo's XMP packet says about it, for looking into
// photos while debugging: creator tool, pixel dimensions, orientation,
// creators, subjects, the English and French titles (items tagged "en" or "fr", with or without
// region) and the metadata date, one "name: value" line each, in that order; a property the packet
// lacks is left out. Empty for a packet that is not XMP. Nothing in the program calls it.
QString displayPropertyValues(std::string const& record);
