/*
 * Decides from the figures in a photo's header whether it may be decoded, and words the refusal
 * when it may not. Refusals over pixel count or XMP metadata carry both a translated message and
 * the bare figures, so that the reason can be worded again by the functions here that take those
 * figures. CheckRoomToDecode belongs after ChannelBytesFor and CheckPixelBudget, because it
 * narrows width and height to int and relies on their bounds. It asks for the memory and hands the
 * reservation to its caller.
 */
#include "host/DecodeRules.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <optional>
#include <utility>

#include "imaging/FiguresApart.h"
#include "imaging/ZkImageBuffer.h"
#include "imaging/budget/MemoryRefusal.h"

namespace {

// Larger than any camera's 16-bit photo; a file claiming more is hostile or broken.
constexpr std::uint64_t kMaxPhotoBytes = std::uint64_t{1} << 30;

// The refusal of a photo's XMP metadata in `words`, its figures kept in
// `field` for whoever tells it again.
template <class Figures>
ImageIOException XmpRefused(QString const& words, std::optional<Figures> ImageIOException::*field,
                            Figures const& figures) {
    ImageIOException refused(
        QCoreApplication::translate("DecodeRules", "The photo's XMP metadata is %1").arg(words));
    // The member pointer picks which optional of the exception is filled, so one template serves
    // both the size and the complexity refusals.
    refused.*field = figures;
    return refused;
}

}  // namespace

ImageIOException DecodeFailure() {
    return ImageIOException(QStringLiteral("Error loading image (CreateCGImageFromFile)."));
}

ImageIOException PropertiesUnreadable() {
    return ImageIOException(QStringLiteral("Error reading image properties."));
}

// The colours are judged before the depth, so a photo that is not RGB is refused with its colours
// whatever its depth. The depth is split over three channels: 24 bits give 1 byte and 48 give 2,
// while 96 give 4 and are refused, the message naming 32.
int ChannelBytesFor(PhotoColours colours, int bitsPerPixel) {
    if (colours != PhotoColours::kRgb) {
        ImageIOException refused(ImageIOException::kUnsupportedFormat, QString());
        refused.colours = colours;
        throw refused;
    }
    if (bitsPerPixel <= 0 || bitsPerPixel % 8 != 0) {
        throw ImageIOException(ImageIOException::kUnsupportedFormat, QString());
    }
    int const channelBytes = bitsPerPixel / 8 / 3;
    if (channelBytes != 1 && channelBytes != 2) {
        throw ImageIOException(
            QStringLiteral("Unsupported bit depth: %1 bits per pixel").arg(bitsPerPixel / 3));
    }
    return channelBytes;
}

void CheckFileBudget(std::int64_t size) {
    // Even an uncompressed photo of the largest size is not much larger than its pixels.
    if (size > std::int64_t(2 * kMaxPhotoBytes)) throw DecodeFailure();
}

// An empty side counts as undecodable, not as too large. The limit is in pixels: 2^30 bytes over 3
// allow 357,913,941 pixels at 1 byte per channel, and over 6 allow 178,956,970 at 2.
void CheckPixelBudget(std::uint64_t width, std::uint64_t height, int channelBytes) {
    if (width == 0 || height == 0) throw DecodeFailure();
    std::uint64_t const most = kMaxPhotoBytes / std::uint64_t(3 * channelBytes);
    std::uint64_t pixels = 0;
    // The overflow test has to come first: a product that wrapped round could look small enough to
    // pass.
    if (!__builtin_mul_overflow(width, height, &pixels) && pixels <= most) return;
    ImageIOException::TooLarge const size{width, height, most, 8 * channelBytes};
    ImageIOException refused(
        QCoreApplication::translate("DecodeRules", "The photo is %1").arg(TooLargeWords(size)));
    refused.tooLarge = size;
    throw refused;
}

QString TooLargeWords(ImageIOException::TooLarge const& size) {
    // Two decimals, and as many more as tell a photo just over the limit
    // from it: six tell a single pixel.
    QLocale const locale;
    // Multiplied as doubles, since the sides of a refused photo may have a product beyond 64 bits.
    double const pixels = double(size.width) * double(size.height);
    double const most = double(size.pixelsAtMost);
    auto const [has, mayHave] = FiguresApart(pixels != most, 4, [&](int more) {
        return std::pair{locale.toString(pixels / 1e6, 'f', 2 + more),
                         locale.toString(most / 1e6, 'f', 2 + more)};
    });
    return QCoreApplication::translate("DecodeRules",
                                       "too large: it has %1 x %2 pixels (%3 megapixels), and a "
                                       "photo of %4 bits per channel may have at most %5 "
                                       "megapixels.")
        .arg(size.width)
        .arg(size.height)
        .arg(has)
        .arg(size.bitsPerChannel)
        .arg(mayHave);
}

// Counts the copy alone, at 1 byte for each of 3 channels; the photo's own pixels are counted in
// CheckRoomToDecode.
std::size_t EightBitCopyBytes(PhotoDecoding const& decoding) {
    if (decoding.channelBytes == 1) return 0;
    return ZkImageBuffer::MappedBytes(IntRect(0, 0, int(decoding.width), int(decoding.height)), 1,
                                      3);
}

MemoryLedger::Reservation CheckRoomToDecode(PhotoDecoding const& decoding, bool turned,
                                            void const* reader, std::size_t besides,
                                            WorkAsked asked, std::size_t unread) {
    // The checks above hold a photo's pixels well within the address space.
    std::size_t const pixels = ZkImageBuffer::MappedBytes(
        IntRect(0, 0, int(decoding.width), int(decoding.height)), int(decoding.channelBytes), 3);
    // What the decoder and the turned copy hold goes before the reader's
    // own forms of the pixels are made.
    std::size_t const bytes =
        unread + pixels + std::max((turned ? pixels : 0) + decoding.decoderBytes, besides);
    // With 100 MB of pixels, turned, 20 MB for the decoder and 150 MB besides, bytes is 100 +
    // max(100 + 20, 150) = 250 MB, plus what is unread.
    PhotoMemory taken = TakePhotoMemory(bytes, reader, besides > 0 ? asked : WorkAsked::kPhoto);
    // The refusal is thrown before the reservation is handed on, so a caller that gets an answer
    // has the room.
    if (taken.refusal) throw PhotoRefusedException(*taken.refusal);
    return std::move(taken.reserved);
}

// The limit itself still passes: 128,000,000 bytes are taken and one more is refused.
void CheckXmpBudget(std::uint64_t bytes) {
    if (bytes <= kPhotoXmpBytesAtMost) return;
    ImageIOException::XmpTooLarge const size{bytes, kPhotoXmpBytesAtMost};
    throw XmpRefused(XmpTooLargeWords(size), &ImageIOException::xmpTooLarge, size);
}

// Made but not thrown, unlike in CheckXmpBudget, so throwing it is left to the caller.
ImageIOException XmpTooLargeToCopy(std::uint64_t bytes, std::uint64_t bytesAtMost) {
    ImageIOException::XmpTooLarge const size{bytes, bytesAtMost};
    return XmpRefused(XmpTooLargeToCopyWords(size), &ImageIOException::xmpTooLargeToCopy, size);
}

QString XmpTooLargeToCopyWords(ImageIOException::XmpTooLarge const& size) {
    return QCoreApplication::translate("DecodeRules",
                                       "too large to copy: its %L1 MB would take more than %L2 MB "
                                       "in the copy.")
        .arg(double(size.bytes) / 1e6, 0, 'f', 1)
        .arg(double(size.bytesAtMost) / 1e6, 0, 'f', 1);
}

ImageIOException XmpTooComplexToCopy(ImageIOException::XmpTooComplex const& bound) {
    return XmpRefused(XmpTooComplexToCopyWords(bound), &ImageIOException::xmpTooComplexToCopy,
                      bound);
}

QString XmpTooComplexToCopyWords(ImageIOException::XmpTooComplex const& bound) {
    char const* words = nullptr;
    std::uint64_t atMost = bound.atMost;
    switch (bound.bound) {
        case ImageIOException::XmpTooComplex::kDepth:
            words = QT_TRANSLATE_NOOP("DecodeRules",
                                      "too complex to copy: its elements are nested more than "
                                      "%L1 levels deep.");
            break;
        case ImageIOException::XmpTooComplex::kElements:
            words = QT_TRANSLATE_NOOP("DecodeRules",
                                      "too complex to copy: it has more than %L1 elements.");
            break;
        case ImageIOException::XmpTooComplex::kAttributes:
            words = QT_TRANSLATE_NOOP("DecodeRules",
                                      "too complex to copy: an element of it has more than %L1 "
                                      "attributes.");
            break;
        case ImageIOException::XmpTooComplex::kMemory:
            words = QT_TRANSLATE_NOOP("DecodeRules",
                                      "too complex to copy: reading it would take more than %L1 "
                                      "MB of memory.");
            // The memory bound comes in bytes and is told in whole decimal megabytes, the rest
            // dropped: 64,500,000 becomes 64.
            atMost /= 1000000;
            break;
    }
    // The texts above are only marked for translation, so the lookup happens here, once the bound
    // has picked one.
    return QCoreApplication::translate("DecodeRules", words).arg(atMost);
}

// The size is told with one decimal, the limit with only the digits it needs: 128,100,000 bytes
// against 128,000,000 read as 128.1 MB and 128 MB.
QString XmpTooLargeWords(ImageIOException::XmpTooLarge const& size) {
    // Decimal megabytes, as every figure of memory is told; one decimal
    // tells metadata just over the limit from it.
    return QCoreApplication::translate("DecodeRules",
                                       "too large: it takes %L1 MB, and a photo may hold at "
                                       "most %L2 MB of it.")
        .arg(double(size.bytes) / 1e6, 0, 'f', 1)
        .arg(double(size.bytesAtMost) / 1e6, 0, 'g', 15);
}
