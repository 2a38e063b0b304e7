#pragma once

#include <QByteArray>

// Exif travels between files as a TIFF-structured block, the body of a JPEG's
// APP1 marker: a first directory with the camera's tags, pointing to the Exif
// and GPS directories. Damaged blocks and files are left as they are.

// Sets the first directory's Orientation tag, when it has one, so that a
// turned photo does not carry its camera's orientation.
void SetExifOrientation(QByteArray& exif, int orientation);

// The camera's tags of a TIFF file as an Exif block in the file's byte order;
// empty when the file has no Exif or GPS directory.
QByteArray ExifOfTiff(QByteArray const& file);

// True when the block is big-endian, the byte order a TIFF carrying it takes.
bool IsBigEndianExif(QByteArray const& exif);

// Adds the block's camera tags and its Exif and GPS directories to a classic
// TIFF file of the same byte order; the file's own tags win.
void AddExifToTiff(QByteArray& file, QByteArray const& exif);
