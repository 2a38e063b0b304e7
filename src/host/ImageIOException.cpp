/*
 * Turns an error type into a fixed English sentence, or takes a ready text as it is. The typed
 * constructor gets its message from MessageOf and keeps the detail beside it, so the detail stays
 * readable even for types whose sentence leaves it out.
 */
#include "host/ImageIOException.h"

namespace {

QString MessageOf(ImageIOException::ImageIOExceptionType type, QString const& detail) {
    switch (type) {
        case ImageIOException::kUnsupportedFormat:
            return QStringLiteral("Unsupported image format.");
        case ImageIOException::kReadError:
            return QStringLiteral(
                "Error reading image. Another process may be working on the image.");
        case ImageIOException::kIOError:
            return QStringLiteral("Image IO Error.");
        case ImageIOException::kCorruptImage:
            return QStringLiteral("The image may be corrupt.");
        case ImageIOException::kNotThreeChannelRGB:
            return QStringLiteral("Only 3 channel RGB images are supported.");
        case ImageIOException::kUnsupportedBitDepth:
            return QStringLiteral("Unsupported bit depth.");
        case ImageIOException::kCompressionNotSupported:
            return QStringLiteral(
                "Image Compression not supported on this version of Windows. Please update "
                "WIC library");
        case ImageIOException::kUnableToWrite:
            return QStringLiteral(
                       "Unable to write image. Please make sure it is not open in another "
                       "application. %1")
                .arg(detail);
    }
    // Reached only by a value outside the enumerators: the switch has no default, and each of its
    // cases returns.
    return QStringLiteral("General ImageIO error.");
}

}  // namespace

ImageIOException::ImageIOException(QString const& text) : message(text) {}

// Both initialisers read the parameter detail, not the member of that name, which is not yet
// constructed while message is built.
ImageIOException::ImageIOException(ImageIOExceptionType type, QString const& detail)
    : message(MessageOf(type, detail)), detail(detail) {}
