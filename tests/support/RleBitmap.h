#pragma once

#include <QByteArray>
#include <QtEndian>

namespace velmo::test {

// A 1024x1024 bitmap of eight bits a pixel, RLE-coded one pixel a code: 2 MB
// of codes a reader walks to tell that it holds all of its rows; then
// `after`.
inline QByteArray RleBitmap(QByteArray const& after = {}) {
    constexpr int kSide = 1024;
    QByteArray codes;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) codes.append('\1').append(char(x * 7 + y));
        codes.append(QByteArray(2, '\0'));
    }
    codes.append(QByteArray("\0\1", 2));
    QByteArray palette;
    for (int i = 0; i < 256; ++i) palette.append(QByteArray(3, char(i))).append('\0');
    QByteArray head(54, '\0');
    auto const put = [&head](int at, quint32 value) { qToLittleEndian(value, head.data() + at); };
    head.replace(0, 2, "BM");
    put(2, quint32(head.size() + palette.size() + codes.size() + after.size()));
    put(10, quint32(head.size() + palette.size()));
    put(14, 40);
    put(18, kSide);
    put(22, kSide);
    qToLittleEndian<quint16>(1, head.data() + 26);
    qToLittleEndian<quint16>(8, head.data() + 28);
    put(30, 1);
    put(34, quint32(codes.size()));
    put(46, 256);
    return head + palette + codes + after;
}

}  // namespace velmo::test
