#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "effects/FlattenedToneCurve.h"

// Tone curve files (".f1c"): a small XML document, root "tone_curve", that
// holds the text of each of the four channels of one curve.

// The document for the four channels, byte for byte as it is written.
QString ToneCurveFileText(FlattenedToneCurve const& curve);

// The name with ".f1c" appended unless it ends so already (case counts).
QString WithToneCurveSuffix(QString const& name);

// Writes the text to a temporary file beside path and renames it over path
// only once it is complete, so a failure leaves an older file as it was.
bool WriteToneCurveFile(QString const& path, QString const& text);

enum class ToneCurveFileError { None, CannotOpen, Malformed };

struct ToneCurveFileRead {
    ToneCurveFileError error = ToneCurveFileError::None;
    FlattenedToneCurve curve;
};

// The curve of a document, or nothing when the document is not well formed,
// does not count exactly one root and four channels, lacks a channel, gives
// one twice or holds a channel text that does not read.
std::optional<FlattenedToneCurve> ParseToneCurveFile(QByteArray const& bytes);

// Reads and parses the file at path; a file larger than any curve file can
// be is not read.
ToneCurveFileRead ReadToneCurveFile(QString const& path);
