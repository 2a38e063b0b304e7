#pragma once

class QIODevice;
struct tiff;
struct TIFFOpenOptions;

// Opens a device as a TIFF for libtiff, with libtiff's mode letters: a photo
// in memory to read (QBuffer), or the file a copy is written into, so that
// the copy goes to disk as it is made. Null when that fails. The device must
// be open and outlive the handle.
tiff* OpenTiffDevice(QIODevice& device, char const* mode, TIFFOpenOptions* options);
