#pragma once

#include <QByteArray>
#include <string>
#include <vector>

// XMP in JPEG files. One APP1 marker holds at most 65,533 bytes, so a larger
// packet is split the standard way: a main packet that fits one marker and
// names the rest by its GUID (xmpNote:HasExtendedXMP), and the rest in
// extension markers of numbered chunks.

// The APP1 bodies, signatures included, that carry packet in a JPEG file;
// empty when there is no packet or it cannot be split.
std::vector<QByteArray> JpegXmpMarkers(std::string const& packet);
