// The PNG whose XMP declares many namespace prefixes and then holds many
// empty elements, and what one read of its layer header costs.
//   xmp_orientation_speed make <picture.png> <empty elements> [plain]
//     writes a 64x64 PNG whose packet declares 4,000 prefixes, then holds the
//     empty elements, then an rdf:RDF that turns it (6): the XMP toolkit
//     reads 6 from it. With "plain", the same pixels without a packet.
//   xmp_orientation_speed read <picture.png> [times]
//     prints the orientation read, the wall and processor seconds of one read
//     of the header (the least of `times` reads, 1 unless told) and the
//     process's peak memory.
#include <sys/resource.h>
#include <zlib.h>

#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/LayerPictureFile.h"

namespace {

constexpr int kPrefixes = 4000;

QByteArray Chunk(char const* type, QByteArray const& data) {
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk.append(type, 4).append(data);
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<Bytef const*>(chunk.constData() + 4),
                                        uInt(chunk.size() - 4))),
                          crc.data());
    return chunk + crc;
}

bool Make(char const* path, long long elements, bool plain) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray header("\x89PNG\r\n\x1a\n", 8);
    QByteArray size(13, '\0');
    qToBigEndian<quint32>(64, size.data());
    qToBigEndian<quint32>(64, size.data() + 4);
    size[8] = 8;  // bits
    size[9] = 2;  // RGB
    header += Chunk("IHDR", size);
    // The prefixes are declared a thousand to an element, by x:xmpmeta and
    // three elements within it that the toolkit passes by, and the empty
    // elements lie in the innermost of them.
    std::string packet = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>";
    char const* const opening[] = {"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"",
                                   "<w:a xmlns:w=\"http://example.com/w/\"", "<w:b", "<w:c"};
    for (int e = 0; e < 4; ++e) {
        packet += opening[e];
        for (int p = e * kPrefixes / 4; p < (e + 1) * kPrefixes / 4; ++p) {
            packet += " xmlns:p" + std::to_string(p) + "=\"http://example.com/p" +
                      std::to_string(p) + "/\"";
        }
        packet += ">";
    }
    std::string const tail =
        "</w:c></w:b></w:a><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
        "tiff:Orientation=\"6\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    std::string const element = "<a/>";
    long long const length = (long long)(packet.size() + tail.size()) + elements * 4;
    QByteArray chunkHead(4, '\0');
    qToBigEndian<quint32>(quint32(22 + length), chunkHead.data());
    QByteArray const key("iTXtXML:com.adobe.xmp\0\0\0\0\0", 26);
    // The chunk is written in pieces: its check sum over them as they go.
    uLong crc = crc32(0, reinterpret_cast<Bytef const*>(key.constData()), uInt(key.size()));
    auto const write = [&](std::string const& bytes) {
        crc = crc32(crc, reinterpret_cast<Bytef const*>(bytes.data()), uInt(bytes.size()));
        return file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
    };
    bool ok = file.write(header) == header.size();
    ok = ok &&
         (plain || (file.write(chunkHead) == 4 && file.write(key) == key.size() && write(packet)));
    std::string block;
    for (int i = 0; i < 1 << 16; ++i) block += element;
    for (long long left = plain ? 0 : elements; ok && left > 0; left -= 1 << 16) {
        ok = write(left >= 1 << 16 ? block : block.substr(0, std::size_t(left) * element.size()));
    }
    ok = ok && (plain || write(tail));
    QByteArray crcBytes(4, '\0');
    qToBigEndian<quint32>(quint32(crc), crcBytes.data());
    if (plain) crcBytes.clear();
    QByteArray rows;
    for (int y = 0; y < 64; ++y) {
        rows.append('\0');
        for (int x = 0; x < 64; ++x) rows.append(char(x * 4)).append(char(y * 4)).append(char(128));
    }
    QByteArray pixels(int(compressBound(uLong(rows.size()))), '\0');
    uLongf packed = uLongf(pixels.size());
    compress(reinterpret_cast<Bytef*>(pixels.data()), &packed,
             reinterpret_cast<Bytef const*>(rows.constData()), uLong(rows.size()));
    pixels.truncate(int(packed));
    QByteArray const end = crcBytes + Chunk("IDAT", pixels) + Chunk("IEND", {});
    return ok && file.write(end) == end.size();
}

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 4 || argc == 5) && std::string(argv[1]) == "make") {
        bool const plain = argc == 5 && std::string(argv[4]) == "plain";
        return Make(argv[2], std::atoll(argv[3]), plain) ? 0 : 1;
    }
    if ((argc != 3 && argc != 4) || std::string(argv[1]) != "read") {
        std::fprintf(stderr,
                     "usage: xmp_orientation_speed make <picture.png> <empty elements> [plain]\n"
                     "       xmp_orientation_speed read <picture.png> [times]\n");
        return 2;
    }
    int const times = argc == 4 ? std::max(1, std::atoi(argv[3])) : 1;
    LayerPictureHeader header;
    double seconds = 1e300;
    double processor = 1e300;
    for (int i = 0; i < times; ++i) {
        double const before = ProcessorSeconds();
        QElapsedTimer wall;
        wall.start();
        header = ReadLayerPictureHeader(QString::fromLocal8Bit(argv[2]));
        seconds = std::min(seconds, double(wall.nsecsElapsed()) / 1e9);
        processor = std::min(processor, ProcessorSeconds() - before);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("orientation %d, %.3f s wall, %.3f s processor, peak memory %.1f MB\n",
                header.IsPicture() ? header.shape.orientation : -1, seconds, processor,
                double(usage.ru_maxrss) / 1024.0);
    return header.IsPicture() ? 0 : 1;
}
