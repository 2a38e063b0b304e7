#include "host/LayerPictureOrientation.h"

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "host/ExifBlock.h"
#include "host/JpegXmp.h"
#include "host/XmpOrientation.h"
#include "platform/RegularFile.h"

namespace {

constexpr qint64 kPieceBytes = qint64{1} << 16;
// The keyword of PNG's XMP chunk, then no compression and no language.
QByteArray const kPngXmpKey("XML:com.adobe.xmp\0\0\0\0\0", 22);
QByteArray const kGifXmpApplication("\x0bXMP DataXMP", 12);
constexpr std::string_view kPacketBegin = "<?xpacket begin=";
// What follows a GIF's packet: bytes that lead any reader of sub-blocks to
// their end, and the end.
constexpr qint64 kGifXmpTrailer = 258;

QByteArray Bytes(platform::RegularFile const& file, qint64 at, qint64 count) {
    QByteArray bytes(count, '\0');
    qint64 const read = file.ReadAt(at, bytes.data(), count);
    bytes.truncate(std::max<qint64>(read, 0));
    return bytes;
}

// The orientation the packet in the file's bytes from..to records, read in
// pieces up to its end.
std::optional<int> PacketOrientation(
    platform::RegularFile const& file, qint64 from, qint64 to,
    XmpOrientationLook::End end = XmpOrientationLook::End::kBytes) {
    XmpOrientationLook look(end);
    std::vector<char> piece(kPieceBytes);
    for (qint64 at = from; at < to && !look.Ended();) {
        qint64 const read = file.ReadAt(at, piece.data(), std::min(kPieceBytes, to - at));
        if (read <= 0) break;
        look.Feed(piece.data(), std::size_t(read));
        at += read;
    }
    return look.Orientation();
}

std::optional<int> JpegOrientation(platform::RegularFile const& file) {
    std::optional<ExifOrientation> exif;
    bool exifSeen = false;
    std::optional<int> xmp;
    for (qint64 at = 2;;) {
        QByteArray const head = Bytes(file, at, 4);
        if (head.size() < 2 || uchar(head[0]) != 0xFF) break;
        uchar const marker = uchar(head[1]);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // Markers without a body.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        // The toolkit reads no further than the first scan.
        if (marker == 0xDA || marker == 0xD9 || head.size() < 4) break;
        qint64 const length = qFromBigEndian<quint16>(head.constData() + 2);
        if (length < 2) break;
        if (marker == 0xE1) {
            // Only the signature of the markers that extend a packet is read.
            QByteArray const signature =
                Bytes(file, at + 4, std::min<qint64>(length - 2, kJpegXmpSignature.size()));
            bool const exifBlock = !exifSeen && signature.startsWith(QByteArray("Exif\0", 5)) &&
                                   signature.size() >= 6 &&
                                   (signature[5] == '\0' || uchar(signature[5]) == 0xFF);
            if (exifBlock || signature == kJpegXmpSignature) {
                QByteArray const body = Bytes(file, at + 4, length - 2);
                if (exifBlock) {
                    exifSeen = true;
                    exif = OrientationOfExif(body.mid(6));
                } else if (body.startsWith(kJpegXmpSignature)) {
                    // The last packet wins, as the toolkit reads them.
                    xmp = XmpOrientation(
                        std::string_view(body.constData() + kJpegXmpSignature.size(),
                                         std::size_t(body.size() - kJpegXmpSignature.size())));
                }
            }
        }
        at += 2 + length;
    }
    // The toolkit reads none of the metadata of a file whose Exif block it
    // refuses.
    if (exif && exif->damaged) return std::nullopt;
    return exif && exif->orientation ? exif->orientation : xmp;
}

std::optional<int> PngOrientation(platform::RegularFile const& file) {
    for (qint64 at = 8;;) {
        QByteArray const head = Bytes(file, at, 8 + kPngXmpKey.size());
        if (head.size() < 8) return std::nullopt;
        qint64 const length = qFromBigEndian<quint32>(head.constData());
        QByteArray const type = head.mid(4, 4);
        if (type == "IEND") return std::nullopt;
        if (type == "iTXt" && length >= kPngXmpKey.size() && head.mid(8) == kPngXmpKey) {
            return PacketOrientation(file, at + head.size(), at + 8 + length);
        }
        at += 12 + length;
    }
}

// A GIF's bytes, a piece at a time, for walking its blocks byte by byte.
class GifBytes {
public:
    explicit GifBytes(platform::RegularFile const& file) : file(file) {}

    // The byte at `at`, -1 past the end.
    int At(qint64 at) {
        if (at < start || at >= start + piece.size()) {
            start = at;
            piece = Bytes(file, at, kPieceBytes);
        }
        return at - start < piece.size() ? uchar(piece[at - start]) : -1;
    }

    // Where the run of sub-blocks from `at` ends, past its terminator; none
    // where the file ends first.
    std::optional<qint64> PastSubBlocks(qint64 at) {
        for (int size = At(at); size != 0; size = At(at)) {
            if (size < 0) return std::nullopt;
            at += 1 + size;
        }
        return at + 1;
    }

private:
    platform::RegularFile const& file;
    qint64 start = 0;
    QByteArray piece;
};

// What the GIF's XMP extension records; none at the outside where its
// blocks cannot be walked.
std::optional<std::optional<int>> GifOrientation(platform::RegularFile const& file) {
    GifBytes bytes(file);
    int const screen = bytes.At(10);
    if (screen < 0) return std::nullopt;
    qint64 at = 13 + ((screen & 0x80) ? 3 << ((screen & 7) + 1) : 0);
    for (;;) {
        switch (bytes.At(at)) {
            case 0x3B:
                return std::optional<int>();
            case 0x21: {
                bool const xmp =
                    bytes.At(at + 1) == 0xFF &&
                    Bytes(file, at + 2, kGifXmpApplication.size()) == kGifXmpApplication;
                qint64 const data = at + 2 + (xmp ? kGifXmpApplication.size() : 0);
                std::optional<qint64> const past = bytes.PastSubBlocks(data);
                if (!past) return std::nullopt;
                // The packet's bytes, read as sub-blocks, end in a trailer
                // that leads to the terminator; the look ends with the packet.
                if (xmp) return PacketOrientation(file, data, *past - kGifXmpTrailer);
                at = *past;
                break;
            }
            case 0x2C: {
                int const image = bytes.At(at + 9);
                if (image < 0) return std::nullopt;
                at += 10 + ((image & 0x80) ? 3 << ((image & 7) + 1) : 0) + 1;
                std::optional<qint64> const past = bytes.PastSubBlocks(at);
                if (!past) return std::nullopt;
                at = *past;
                break;
            }
            default:
                return std::nullopt;
        }
    }
}

// What the first packet found wrapped anywhere in the file records.
std::optional<int> ScannedOrientation(platform::RegularFile const& file) {
    std::vector<char> piece(std::size_t(kPieceBytes) + kPacketBegin.size());
    std::size_t held = 0;
    for (qint64 at = 0;;) {
        qint64 const read = file.ReadAt(at, piece.data() + held, kPieceBytes);
        if (read <= 0) return std::nullopt;
        std::size_t const size = held + std::size_t(read);
        void const* const found =
            memmem(piece.data(), size, kPacketBegin.data(), kPacketBegin.size());
        if (found) {
            qint64 const begin =
                at - qint64(held) + (static_cast<char const*>(found) - piece.data());
            return PacketOrientation(file, begin, file.Size(), XmpOrientationLook::End::kTrailer);
        }
        // The start of a wrapper cut by the piece's end is found in the next.
        held = std::min(size, kPacketBegin.size() - 1);
        std::memmove(piece.data(), piece.data() + size - held, held);
        at += read;
    }
}

}  // namespace

int LayerPictureOrientation(platform::RegularFile const& file) {
    QByteArray const head = Bytes(file, 0, 8);
    std::optional<int> orientation;
    if (head.startsWith("\xFF\xD8\xFF")) {
        orientation = JpegOrientation(file);
    } else if (head == QByteArray("\x89PNG\r\n\x1a\n", 8)) {
        orientation = PngOrientation(file);
    } else if (std::optional<std::optional<int>> const gif =
                   head.startsWith("GIF8") ? GifOrientation(file) : std::nullopt) {
        orientation = *gif;
    } else {
        orientation = ScannedOrientation(file);
    }
    return orientation.value_or(1);
}
