#include "host/LayerPictureOrientation.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/ExifBlock.h"
#include "host/GifBlocks.h"
#include "host/JpegXmp.h"
#include "host/XmpOrientation.h"
#include "platform/ForwardReader.h"
#include "platform/RegularFile.h"

namespace {

using Bytes = std::span<unsigned char const>;

// The keyword of PNG's XMP chunk, then no compression and no language.
constexpr std::string_view kPngXmpKey("XML:com.adobe.xmp\0\0\0\0\0", 22);
constexpr std::string_view kGifXmpApplication("\x0bXMP DataXMP", 12);
constexpr std::string_view kExifHead("Exif\0", 5);
constexpr std::string_view kPacketBegin = "<?xpacket begin=";

bool StartsWith(Bytes bytes, std::string_view start) {
    return bytes.size() >= start.size() &&
           std::memcmp(bytes.data(), start.data(), start.size()) == 0;
}

qint64 BigEndian(Bytes bytes, int count) {
    qint64 value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[std::size_t(i)];
    return value;
}

// The name of the orientation's property as the bytes of a packet hold it
// in UTF-8 (and the encodings that share its ASCII letters) and in UTF-16
// either way round (its letters with a zero between them).
constexpr std::string_view kOrientationNames[] = {
    "Orientation", std::string_view("O\0r\0i\0e\0n\0t\0a\0t\0i\0o\0n", 21)};

// Whether the file's bytes from..to may hold the name of the orientation's
// property. A name in XML is never made by anything but the bytes that spell
// it (no character reference, no entity but one whose own bytes spell it, nor
// the toolkit's mending, which makes no ASCII letter): a packet without it
// records none, and need not be parsed. Looked for a piece at a time, at the
// speed of memory.
bool MayNameOrientation(platform::ForwardReader& bytes, qint64 from, qint64 to) {
    qint64 const longest = qint64(kOrientationNames[1].size());
    for (qint64 at = from; at < to;) {
        Bytes held = bytes.At(at, std::min(longest, to - at));
        held = held.first(std::size_t(std::min(qint64(held.size()), to - at)));
        if (qint64(held.size()) < std::min(longest, to - at)) return true;
        for (std::string_view const name : kOrientationNames) {
            if (memmem(held.data(), held.size(), name.data(), name.size())) return true;
        }
        if (at + qint64(held.size()) >= to) return false;
        // A name cut by the piece's end is found in the next.
        at += qint64(held.size()) - (longest - 1);
    }
    return false;
}

// The orientation the packet in the file's bytes from..to records, fed to
// the look a piece at a time up to its end. A packet that ends with those
// bytes (a chunk's) is parsed only where they may name the orientation.
std::optional<int> PacketOrientation(
    platform::ForwardReader& bytes, qint64 from, qint64 to,
    XmpOrientationLook::End end = XmpOrientationLook::End::kBytes) {
    if (end == XmpOrientationLook::End::kBytes && !MayNameOrientation(bytes, from, to)) {
        return std::nullopt;
    }
    XmpOrientationLook look(end);
    while (from < to && !look.Ended()) {
        Bytes const held = bytes.At(from);
        if (held.empty()) break;
        std::size_t const size = std::size_t(std::min(qint64(held.size()), to - from));
        look.Feed(reinterpret_cast<char const*>(held.data()), size);
        from += qint64(size);
    }
    return look.Orientation();
}

std::optional<int> JpegOrientation(platform::ForwardReader& bytes) {
    JpegOrientationLook look;
    for (qint64 at = 2;;) {
        JpegHeaderStep const step = JpegHeaderStepAt(bytes, at);
        if (step.kind == JpegHeaderStep::Kind::kStop) break;
        if (step.kind == JpegHeaderStep::Kind::kSegment) look.Passed(bytes, step);
        at = step.end;
    }
    return look.Orientation(bytes);
}

std::optional<int> PngOrientation(platform::ForwardReader& bytes) {
    qint64 const headBytes = 8 + qint64(kPngXmpKey.size());
    for (qint64 at = 8;;) {
        Bytes const head = bytes.At(at, headBytes);
        if (head.size() < 8) return std::nullopt;
        qint64 const length = BigEndian(head, 4);
        Bytes const type = head.subspan(4, 4);
        if (StartsWith(type, "IEND")) return std::nullopt;
        if (StartsWith(type, "iTXt") && length >= qint64(kPngXmpKey.size()) &&
            StartsWith(head.subspan(8), kPngXmpKey)) {
            return PacketOrientation(bytes, at + headBytes, at + 8 + length);
        }
        // Nothing can be read past a chunk that runs past the end.
        at += 12 + length;
        if (at >= bytes.Size()) return std::nullopt;
    }
}

// A GIF's XMP packet fed to a look as its extension is walked: all but the
// bytes the walk has passed last, which may yet be the trailer that ends it.
class GifPacket {
public:
    explicit GifPacket(XmpOrientationLook& look) : look(look) {}

    void Walked(unsigned char const* data, std::size_t size) {
        if (look.Ended()) return;
        held.append(reinterpret_cast<char const*>(data), size);
        if (held.size() >= kFedAtOnce + kTrailerBytes) FeedBeforeTrailer();
    }
    // The extension's terminator is reached: what is held but its trailer is
    // the packet's.
    std::optional<int> Orientation() {
        FeedBeforeTrailer();
        return look.Orientation();
    }

private:
    // Bytes that lead any reader of sub-blocks to their end, before the
    // terminator.
    static constexpr std::size_t kTrailerBytes = 257;
    static constexpr std::size_t kFedAtOnce = std::size_t{1} << 16;

    void FeedBeforeTrailer() {
        if (held.size() <= kTrailerBytes) return;
        std::size_t const packet = held.size() - kTrailerBytes;
        look.Feed(held.data(), packet);
        held.erase(0, packet);
    }

    XmpOrientationLook& look;
    std::string held;
};

// What a GIF's XMP extension whose data starts at `at` records: its bytes
// up to a trailer before the terminator of its sub-blocks are the packet;
// none at the outside where the walk runs past the end.
std::optional<std::optional<int>> GifXmpOrientation(platform::ForwardReader& bytes, qint64 at) {
    XmpOrientationLook look;
    GifPacket packet(look);
    for (qint64 walked = at;;) {
        // The packet takes the bytes up to the walk before it reads on, so
        // that both read one piece.
        while (walked < at) {
            Bytes const held = bytes.At(walked);
            if (held.empty()) return std::nullopt;
            std::size_t const size = std::size_t(std::min(qint64(held.size()), at - walked));
            packet.Walked(held.data(), size);
            walked += qint64(size);
        }
        std::optional<unsigned char> const size = bytes.Byte(at);
        if (!size) return std::nullopt;
        if (*size == 0) return packet.Orientation();
        at += 1 + *size;
    }
}

// What the GIF's XMP extension records; none at the outside where its
// blocks cannot be walked.
std::optional<std::optional<int>> GifOrientation(platform::ForwardReader& bytes) {
    std::optional<unsigned char> const screen = bytes.Byte(10);
    if (!screen) return std::nullopt;
    qint64 at = 13 + GifTableBytes(*screen);
    for (;;) {
        std::optional<unsigned char> const block = bytes.Byte(at);
        if (!block) return std::nullopt;
        std::optional<qint64> past;
        switch (*block) {
            case 0x3B:
                return std::optional<int>();
            case 0x21:
                if (bytes.Byte(at + 1) == 0xFF &&
                    StartsWith(bytes.At(at + 2, qint64(kGifXmpApplication.size())),
                               kGifXmpApplication)) {
                    return GifXmpOrientation(bytes, at + 2 + qint64(kGifXmpApplication.size()));
                }
                past = AfterGifSubBlocks(bytes, at + 2);
                break;
            case 0x2C: {
                std::optional<unsigned char> const image = bytes.Byte(at + 9);
                if (!image) return std::nullopt;
                past = AfterGifSubBlocks(bytes, at + 10 + GifTableBytes(*image) + 1);
                break;
            }
            default:
                return std::nullopt;
        }
        if (!past) return std::nullopt;
        at = *past;
    }
}

// What the first packet found wrapped anywhere in the file records.
std::optional<int> ScannedOrientation(platform::ForwardReader& bytes) {
    qint64 const wrapper = qint64(kPacketBegin.size());
    for (qint64 at = 0;;) {
        Bytes const held = bytes.At(at, wrapper);
        if (qint64(held.size()) < wrapper) return std::nullopt;
        if (void const* const found =
                memmem(held.data(), held.size(), kPacketBegin.data(), kPacketBegin.size())) {
            return PacketOrientation(bytes,
                                     at + (static_cast<unsigned char const*>(found) - held.data()),
                                     bytes.Size(), XmpOrientationLook::End::kTrailer);
        }
        // The start of a wrapper cut by the piece's end is found in the next.
        at += qint64(held.size()) - (wrapper - 1);
    }
}

}  // namespace

void JpegOrientationLook::Passed(platform::ForwardReader& bytes, JpegHeaderStep const& segment) {
    if (segment.marker != 0xE1) return;
    std::string_view const kXmpSignature(kJpegXmpSignature.constData(),
                                         std::size_t(kJpegXmpSignature.size()));
    qint64 const body = segment.at + 4;
    qint64 const length = segment.end - body;
    // Only the signature of the markers that extend a packet is read.
    qint64 const signatureLength = std::min<qint64>(length, kXmpSignature.size());
    Bytes signature = bytes.At(body, signatureLength);
    signature = signature.first(std::min<std::size_t>(signature.size(), signatureLength));
    if (exifAt < 0 && StartsWith(signature, kExifHead) && signature.size() >= 6 &&
        (signature[5] == '\0' || signature[5] == 0xFF)) {
        exifAt = body;
        exifLength = length;
    } else if (signature.size() == kXmpSignature.size() && StartsWith(signature, kXmpSignature)) {
        // The last one wins, as the toolkit reads them.
        xmpAt = body + qint64(kXmpSignature.size());
        xmpLength = length - qint64(kXmpSignature.size());
    }
}

std::optional<int> JpegOrientationLook::Orientation(platform::ForwardReader& bytes) const {
    if (exifAt >= 0) {
        Bytes const body = bytes.At(exifAt, exifLength);
        std::size_t const size = std::min<std::size_t>(body.size(), exifLength);
        // A file cut short since its markers were walked (rewritten as it is
        // read) no longer holds the block's head.
        if (size < 6) return std::nullopt;
        ExifOrientation const exif = OrientationOfExif(
            QByteArray(reinterpret_cast<char const*>(body.data()) + 6, qsizetype(size) - 6));
        // The toolkit reads none of the metadata of a file whose Exif block
        // it refuses.
        if (exif.damaged) return std::nullopt;
        if (exif.orientation) return exif.orientation;
    }
    if (xmpAt < 0) return std::nullopt;
    Bytes const packet = bytes.At(xmpAt, std::max<qint64>(xmpLength, 1));
    return XmpOrientation(std::string_view(reinterpret_cast<char const*>(packet.data()),
                                           std::min<std::size_t>(packet.size(), xmpLength)));
}

int LayerPictureOrientation(platform::RegularFile const& file) {
    platform::ForwardReader bytes(file);
    Bytes const head = bytes.At(0, 8);
    std::optional<int> orientation;
    if (StartsWith(head, "\xFF\xD8\xFF")) {
        orientation = JpegOrientation(bytes);
    } else if (StartsWith(head, "\x89PNG\r\n\x1a\n")) {
        orientation = PngOrientation(bytes);
    } else if (std::optional<std::optional<int>> const gif =
                   StartsWith(head, "GIF8") ? GifOrientation(bytes) : std::nullopt) {
        orientation = *gif;
    } else {
        orientation = ScannedOrientation(bytes);
    }
    return orientation.value_or(1);
}
