#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <utility>

// The colours a photo file holds, as its decoder reads them.
enum class PhotoColours { kRgb, kGrayscale, kCmyk, kOther };

// The error of reading or writing a photo file. Handlers read message
// directly and turn it into a line of their error log.
class ImageIOException : public std::exception {
public:
    enum ImageIOExceptionType {
        kUnsupportedFormat = 0,
        kReadError = 1,
        kIOError = 2,
        kCorruptImage = 3,
        kNotThreeChannelRGB = 4,
        kUnsupportedBitDepth = 5,
        kCompressionNotSupported = 6,
        kUnableToWrite = 7,
    };

    explicit ImageIOException(QString const& text);
    // The type selects a fixed message; only kUnableToWrite uses detail.
    ImageIOException(ImageIOExceptionType type, QString const& detail);

    QString message;
    // The detail a typed error was built with, such as the system's reason
    // for a failed write; empty otherwise.
    QString detail;
    // What a photo refused for its colours holds, so that a person can be
    // told what the file is; kRgb for every other failure.
    PhotoColours colours = PhotoColours::kRgb;
    // A photo refused for its size: its pixels across and down, and the most
    // a photo of its depth may have; none for every other failure.
    struct TooLarge {
        std::uint64_t width = 0;
        std::uint64_t height = 0;
        std::uint64_t pixelsAtMost = 0;
        int bitsPerChannel = 8;
    };
    std::optional<TooLarge> tooLarge;
    // A photo refused for its XMP metadata's size: the bytes it holds, and
    // the most a photo may hold; none for every other failure.
    struct XmpTooLarge {
        std::uint64_t bytes = 0;
        std::uint64_t bytesAtMost = 0;
    };
    std::optional<XmpTooLarge> xmpTooLarge;
    // A photo refused, as a copy is made, for what its XMP metadata would
    // take written out again: the bytes of the metadata and the most the
    // copy may take of them; none for every other failure.
    std::optional<XmpTooLarge> xmpTooLargeToCopy;
    // A photo refused, as a copy is made, for XMP metadata past a bound no
    // photo's comes near, whatever its bytes: which bound, and the most it
    // allows; none for every other failure.
    struct XmpTooComplex {
        enum Bound { kDepth, kElements, kAttributes, kMemory } bound = kDepth;
        std::uint64_t atMost = 0;
    };
    std::optional<XmpTooComplex> xmpTooComplexToCopy;
};

// A photo refused before it is decoded, for want of memory the process can
// have: out of memory to whoever catches std::bad_alloc, with what reading it
// takes and the room in words for the user (PhotoMemoryRefusalText).
class PhotoRefusedException : public std::bad_alloc {
public:
    explicit PhotoRefusedException(QString why) : why(std::move(why)) {}
    char const* what() const noexcept override { return "photo refused for want of memory"; }

    QString const why;
};
