#pragma once

#include <QByteArray>

struct tiff;
struct TIFFOpenOptions;

// A TIFF file held in memory, for libtiff to read from or write into.
struct TiffMemoryStream {
    QByteArray bytes;
    qsizetype position = 0;

    // Opens the stream as a TIFF with libtiff's mode letters; null when that
    // fails. The stream must outlive the handle.
    tiff* Open(char const* mode, TIFFOpenOptions* options);
};
