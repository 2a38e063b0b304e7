#pragma once

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>

// Pieces of the multipart form in which photos are uploaded.

// 15 characters, each a digit 1 to 9 or a letter b to x.
QByteArray GenerateBoundary(QRandomGenerator& random);

// A boundary that occurs in none of the contents (the photo's bytes and the
// field values), drawn again until it does not.
QByteArray ChooseBoundary(QRandomGenerator& random, QList<QByteArray> const& contents);

// One part's head: a plain field with its value and closing line, or, with a
// file name, the head of the file part that the file's bytes follow.
QByteArray MultipartField(QString const& name, QString const& value, QByteArray const& boundary,
                          QString const& fileName = QString());
