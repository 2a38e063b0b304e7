#include "host/DecodeRules.h"

namespace {

// Larger than any camera's 16-bit photo; a file claiming more is hostile or broken.
constexpr std::uint64_t kMaxPhotoBytes = std::uint64_t{1} << 30;

}  // namespace

ImageIOException DecodeFailure() {
    return ImageIOException(QStringLiteral("Error loading image (CreateCGImageFromFile)."));
}

ImageIOException PropertiesUnreadable() {
    return ImageIOException(QStringLiteral("Error reading image properties."));
}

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

void CheckPixelBudget(std::uint64_t width, std::uint64_t height, int channelBytes) {
    std::uint64_t pixels = 0;
    std::uint64_t bytes = 0;
    if (width == 0 || height == 0 || __builtin_mul_overflow(width, height, &pixels) ||
        __builtin_mul_overflow(pixels, std::uint64_t(3 * channelBytes), &bytes) ||
        bytes > kMaxPhotoBytes) {
        throw DecodeFailure();
    }
}
