#pragma once

#include <QByteArray>
#include <string>
#include <vector>

// XMP in JPEG files. One APP1 marker holds at most 65,533 bytes, so a larger
// packet is split the standard way: a main packet that fits one marker and
// names the rest by its GUID (xmpNote:HasExtendedXMP), and the rest in
// extension markers of numbered chunks.

// What opens the APP1 marker that holds a JPEG's XMP packet, its NUL
// included.
inline QByteArray const kJpegXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);

// The APP1 bodies, signatures included, that carry packet in a JPEG file;
// empty when there is no packet or it cannot be split.
std::vector<QByteArray> JpegXmpMarkers(std::string const& packet);
