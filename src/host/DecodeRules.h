#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "host/ImageIOException.h"
#include "imaging/budget/MemoryLedger.h"
#include "imaging/budget/MemoryRefusal.h"

// The rules every photo decoder shares: which files it takes, and what a file
// may ask of memory before a single pixel is decoded.

// The photo's pixels cannot be decoded.
ImageIOException DecodeFailure();
// The file is not a photo the decoders understand, or its header is damaged.
ImageIOException PropertiesUnreadable();

// Bytes per channel (1 or 2) for an RGB photo stored in bitsPerPixel bits;
// throws for every other photo, with the colours it holds.
int ChannelBytesFor(PhotoColours colours, int bitsPerPixel);

// Throws unless a photo file of size bytes is worth reading into memory.
void CheckFileBudget(std::int64_t size);

// Throws unless a three-channel buffer of width x height pixels stays within
// the memory a photo may take: a photo beyond it is told too large, with the
// most pixels it may have (ImageIOException::tooLarge).
void CheckPixelBudget(std::uint64_t width, std::uint64_t height, int channelBytes);
// The most bytes of XMP metadata a photo may hold, its main and extended
// packets together as the file stores them.
inline constexpr std::uint64_t kPhotoXmpBytesAtMost = 128'000'000;

// Throws unless a photo whose XMP metadata takes bytes in its file may be
// read: a photo beyond kPhotoXmpBytesAtMost is refused before its metadata
// is parsed, with its size and the limit (ImageIOException::xmpTooLarge).
void CheckXmpBudget(std::uint64_t bytes);
// Why a photo's XMP metadata of that size is refused, with the limit, in the
// user's language and numbers: "too large: ..." (the reader's message and
// the box's reason each begin it their way).
QString XmpTooLargeWords(ImageIOException::XmpTooLarge const& size);
// The refusal of a photo whose XMP metadata of bytes would take more than
// bytesAtMost written out again (ImageIOException::xmpTooLargeToCopy).
ImageIOException XmpTooLargeToCopy(std::uint64_t bytes, std::uint64_t bytesAtMost);
// Why, in the user's language and numbers: "too large to copy: ..." (the
// reader's message and the box's reason each begin it their way).
QString XmpTooLargeToCopyWords(ImageIOException::XmpTooLarge const& size);
// The refusal of a photo whose XMP metadata is past a bound no photo's comes
// near (ImageIOException::xmpTooComplexToCopy).
ImageIOException XmpTooComplexToCopy(ImageIOException::XmpTooComplex const& bound);
// Why, in the user's language and numbers: "too complex to copy: ..." (the
// reader's message and the box's reason each begin it their way).
QString XmpTooComplexToCopyWords(ImageIOException::XmpTooComplex const& bound);

// Why a photo of that size is refused, with the limit, in the user's
// language and numbers: "too large: it has ..." (the reader's message and the
// box's reason each begin it their way).
QString TooLargeWords(ImageIOException::TooLarge const& size);

// What decoding a photo takes, as its header tells before a pixel is
// decoded: its pixels, and what its decoder holds beside them as it reads.
struct PhotoDecoding {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    int channelBytes = 1;
    std::size_t decoderBytes = 0;
};
// What an 8-bit copy of the photo's pixels maps, as the window and the
// thumbnails make of a 16-bit photo; none where they are 8-bit already.
std::size_t EightBitCopyBytes(PhotoDecoding const& decoding);
// Told what decoding takes once the header passed the checks above, just
// before the pixels are made; throws to refuse the photo.
using BeforeDecoding = std::function<void(PhotoDecoding const&)>;
// Throws PhotoRefusedException, with what decoding takes beside what the
// process holds and the room it has, unless the process has the room for it,
// where `turned` for a second copy of the pixels turned upright, and for
// `besides` bytes more its reader holds beside them; answers that room,
// reserved for `reader` in the process's ledger until the pixels are decoded
// (and turned). A refusal names the work `asked` where `besides` counts any.
// `unread` bytes of its file yet to be read count beside it all.
MemoryLedger::Reservation CheckRoomToDecode(PhotoDecoding const& decoding, bool turned,
                                            void const* reader, std::size_t besides = 0,
                                            WorkAsked asked = WorkAsked::kPhoto,
                                            std::size_t unread = 0);
