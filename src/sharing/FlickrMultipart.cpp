/*
 * Builds the text parts of a multipart upload body. A caller first draws a boundary with
 * ChooseBoundary over the contents to be sent, then passes that same boundary to MultipartField
 * for each part and writes the closing boundary itself.
 */
#include "sharing/FlickrMultipart.h"

#include <algorithm>

QByteArray GenerateBoundary(QRandomGenerator& random) {
    QByteArray boundary;
    for (int i = 0; i < 15; ++i) {
        if (random.generate() % 2) {
            boundary.append(char('1' + random.generate() % 9));
        } else {
            boundary.append(char('b' + random.generate() % 23));
        }
    }
    return boundary;
}

QByteArray ChooseBoundary(QRandomGenerator& random, QList<QByteArray> const& contents) {
    for (;;) {
        // With no contents the first draw is taken. The search compares raw bytes, so values must
        // be given in the encoding in which they are sent.
        QByteArray const boundary = GenerateBoundary(random);
        bool const absent = std::none_of(contents.begin(), contents.end(),
                                         [&](QByteArray const& c) { return c.contains(boundary); });
        if (absent) return boundary;
    }
}

namespace {

// A quote mark or line break in a name would end the header early; they are
// written percent-encoded as web forms do.
QByteArray HeaderText(QString const& text) {
    QByteArray bytes = text.toLatin1();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return bytes;
}

}  // namespace

QByteArray MultipartField(QString const& name, QString const& value, QByteArray const& boundary,
                          QString const& fileName) {
    QByteArray part =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + HeaderText(name) + '"';
    // A plain field is complete here. A file part stops at the blank line after its headers, so
    // the caller must add the bytes and the line break before the next boundary.
    if (fileName.isEmpty()) return part + "\r\n\r\n" + value.toLatin1() + "\r\n";
    return part + "; filename=\"" + HeaderText(fileName) + "\"\r\nContent-Type: image/jpeg\r\n\r\n";
}
