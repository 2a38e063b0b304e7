#include "host/IconRows.h"

#include <QImage>
#include <QRgb>
#include <QtEndian>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "host/BmpLayout.h"
#include "host/BmpRows.h"
#include "host/PngRows.h"
#include "platform/RegularFile.h"

namespace {

constexpr qint64 kDirectoryBytes = 6;
constexpr qint64 kEntryBytes = 16;
enum IconType : quint16 { kIcon = 1, kCursor = 2 };
// An icon's bitmap has the first Windows information header, and four
// bytes a colour of its palette.
constexpr qint64 kInfoBytes = 40;
constexpr qint64 kColourBytes = 4;

// The first picture as the directory tells it: its size and its bytes.
struct Entry {
    int width = 0;
    int height = 0;
    qint64 offset = 0;
    qint64 length = 0;
};

// The first entry of an icon or cursor file's directory, whose bytes lie
// within the file.
std::optional<Entry> FirstEntry(platform::RegularFile const& file) {
    unsigned char head[kDirectoryBytes + kEntryBytes] = {};
    if (file.ReadAt(0, reinterpret_cast<char*>(head), sizeof head) != qint64(sizeof head)) {
        return std::nullopt;
    }
    quint16 const type = qFromLittleEndian<quint16>(head + 2);
    if (qFromLittleEndian<quint16>(head) != 0 || (type != kIcon && type != kCursor) ||
        qFromLittleEndian<quint16>(head + 4) == 0) {
        return std::nullopt;
    }
    unsigned char const* const told = head + kDirectoryBytes;
    // A side of 256 is told as 0.
    Entry const entry{told[0] != 0 ? told[0] : 256, told[1] != 0 ? told[1] : 256,
                      qFromLittleEndian<quint32>(told + 12), qFromLittleEndian<quint32>(told + 8)};
    if (entry.offset + entry.length > file.Size()) return std::nullopt;
    return entry;
}

bool IsPng(platform::RegularFile const& bytes) {
    char signature[8] = {};
    return bytes.ReadAt(0, signature, 8) == 8 &&
           std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8) == 0;
}

// The bytes of a row of the AND mask, a bit a pixel.
qint64 MaskRowBytes(int width) {
    return (qint64{width} + 31) / 32 * 4;
}

// The colour rows of a bitmap picture, as Qt reads them: below its first
// information header and its palette, from the bottom, twice as high as
// its directory tells with the AND mask's rows after them. The layout
// returned is the colour rows' alone.
std::optional<BmpLayout> BitmapLayout(platform::RegularFile const& bytes, Entry const& entry) {
    std::optional<BmpLayout> layout = ReadDibLayout(bytes);
    if (!layout || layout->coding != BmpCoding::kRows || layout->topDown || layout->bits == 16 ||
        layout->width != entry.width || layout->height != 2 * entry.height ||
        layout->start != kInfoBytes + kColourBytes * layout->colours) {
        return std::nullopt;
    }
    layout->height = entry.height;
    // Its colour rows and, of a palette, its mask lie within its bytes.
    qint64 const maskBytes = layout->bits <= 8 ? MaskRowBytes(entry.width) : 0;
    if ((bytes.Size() - layout->start) / (layout->rowBytes + maskBytes) < entry.height) {
        return std::nullopt;
    }
    if (layout->bits == 32) {
        layout->masks = {0xff0000u, 0xff00u, 0xffu, 0xff000000u};
        layout->alpha = true;
    }
    return layout;
}

// Rows of 8 bits or fewer handed out as their indices as stored: each is
// its own gray.
BmpLayout AsIndices(BmpLayout layout) {
    for (quint32 i = 0; i < 256; ++i) layout.palette[i] = i * 0x010101u;
    layout.colours = 256;
    layout.gray = true;
    return layout;
}

// The AND mask's rows after the colour rows: 1 where a pixel is clear.
BmpLayout MaskOf(BmpLayout const& colour) {
    BmpLayout mask = AsIndices(colour);
    mask.bits = 1;
    mask.start = colour.start + colour.rowBytes * colour.height;
    mask.rowBytes = MaskRowBytes(colour.width);
    return mask;
}

// The first picture of a file, its bytes and how they are read.
struct Picture {
    std::unique_ptr<platform::RegularFile> bytes;
    std::optional<PngShape> png;
    std::optional<BmpLayout> bitmap;
};

std::optional<Picture> FirstPicture(platform::RegularFile const& file) {
    std::optional<Entry> const entry = FirstEntry(file);
    if (!entry) return std::nullopt;
    Picture picture{
        std::make_unique<platform::RegularFile>(file, entry->offset, entry->length), {}, {}};
    if (!picture.bytes->IsOpen()) return std::nullopt;
    if (IsPng(*picture.bytes)) {
        picture.png = PngFileShape(*picture.bytes);
        if (!picture.png || picture.png->width != entry->width ||
            picture.png->height != entry->height) {
            return std::nullopt;
        }
    } else {
        picture.bitmap = BitmapLayout(*picture.bytes, *entry);
        if (!picture.bitmap) return std::nullopt;
    }
    return picture;
}

IconShape ShapeOf(Picture const& picture) {
    if (!picture.png) {
        return {.width = picture.bitmap->width, .height = picture.bitmap->height, .alpha = true};
    }
    PngShape const& png = *picture.png;
    std::size_t const stored =
        std::size_t(png.width) * std::size_t(png.height) * std::size_t(png.storedBytesPerPixel);
    return {.width = png.width,
            .height = png.height,
            .alpha = png.alpha,
            .gray = png.gray,
            .wholeBytes = png.interlaced ? stored : 0};
}

using Rgba = std::array<unsigned char, 4>;

int ComponentsOf(IconShape const& shape) {
    return (shape.gray ? 1 : 3) + (shape.alpha ? 1 : 0);
}

}  // namespace

std::optional<IconShape> IconFileShape(platform::RegularFile const& file) {
    std::optional<Picture> const picture = FirstPicture(file);
    if (!picture) return std::nullopt;
    return ShapeOf(*picture);
}

struct IconRowStream::State {
    Picture picture;
    IconShape shape;
    std::unique_ptr<PngRowStream> png;
    std::unique_ptr<BmpRowStream> colour;
    // Of a palette: its AND mask, and its colours, those beyond it clear.
    std::unique_ptr<BmpRowStream> mask;
    std::array<Rgba, 256> palette{};
    // Of 32 bits: a row as Qt holds it.
    QImage premultiplied;
    std::vector<unsigned char> row;

    unsigned char const* NextBitmapRow() {
        unsigned char const* const in = colour->Next();
        if (!in) return nullptr;
        int const width = shape.width;
        unsigned char* out = row.data();
        switch (picture.bitmap->bits) {
            case 32: {
                // Qt holds it premultiplied, and the conversion of its picture
                // takes it back a row at a time, rounding as that does.
                auto* const held = reinterpret_cast<QRgb*>(premultiplied.scanLine(0));
                for (int x = 0; x < width; ++x) {
                    unsigned char const* const p = in + 4 * x;
                    held[x] = qPremultiply(qRgba(p[0], p[1], p[2], p[3]));
                }
                QImage const back = premultiplied.convertToFormat(QImage::Format_ARGB32);
                if (back.isNull()) throw std::bad_alloc();
                auto const* const argb = reinterpret_cast<QRgb const*>(back.constScanLine(0));
                for (int x = 0; x < width; ++x, out += 4) {
                    QRgb const c = argb[x];
                    *out = static_cast<unsigned char>(qRed(c));
                    out[1] = static_cast<unsigned char>(qGreen(c));
                    out[2] = static_cast<unsigned char>(qBlue(c));
                    out[3] = static_cast<unsigned char>(qAlpha(c));
                }
                return row.data();
            }
            case 24:
                for (int x = 0; x < width; ++x, out += 4) {
                    std::memcpy(out, in + 3 * x, 3);
                    out[3] = 255;
                }
                return row.data();
            default: {
                unsigned char const* const clear = mask->Next();
                if (!clear) return nullptr;
                for (int x = 0; x < width; ++x, out += 4) {
                    Rgba const& c = clear[x] != 0 ? Rgba{} : palette[in[x]];
                    std::memcpy(out, c.data(), 4);
                }
                return row.data();
            }
        }
    }
};

std::unique_ptr<IconRowStream> IconRowStream::Open(platform::RegularFile const& file,
                                                   platform::ScratchFile* aside,
                                                   std::size_t wholeBytesAtMost) {
    std::optional<Picture> picture = FirstPicture(file);
    if (!picture) return nullptr;
    auto state = std::make_unique<State>();
    state->shape = ShapeOf(*picture);
    state->picture = std::move(*picture);
    platform::RegularFile const& bytes = *state->picture.bytes;
    if (state->picture.png) {
        state->png = PngRowStream::Open(bytes, aside);
        // The PNG reader reads its header again: a file written meanwhile
        // gives rows of another size or form than those handed out, or holds
        // more whole.
        PngRowStream const* const png = state->png.get();
        if (!png || png->Width() != state->shape.width || png->Height() != state->shape.height ||
            png->Components() != ComponentsOf(state->shape) ||
            png->WholeBytes() > wholeBytesAtMost) {
            return nullptr;
        }
        return std::unique_ptr<IconRowStream>(new IconRowStream(std::move(state)));
    }
    BmpLayout const& layout = *state->picture.bitmap;
    if (layout.bits <= 8) {
        for (int i = 0; i < layout.colours; ++i) {
            quint32 const c = layout.palette[std::size_t(i)];
            state->palette[std::size_t(i)] = {static_cast<unsigned char>(c >> 16),
                                              static_cast<unsigned char>(c >> 8),
                                              static_cast<unsigned char>(c), 255};
        }
        state->colour = BmpRowStream::Open(bytes, AsIndices(layout));
        state->mask = BmpRowStream::Open(bytes, MaskOf(layout));
        if (!state->mask) return nullptr;
    } else {
        state->colour = BmpRowStream::Open(bytes, layout);
        if (layout.bits == 32) {
            state->premultiplied = QImage(layout.width, 1, QImage::Format_ARGB32_Premultiplied);
            if (state->premultiplied.isNull()) throw std::bad_alloc();
        }
    }
    if (!state->colour) return nullptr;
    state->row.resize(std::size_t(layout.width) * 4);
    return std::unique_ptr<IconRowStream>(new IconRowStream(std::move(state)));
}

IconRowStream::IconRowStream(std::unique_ptr<State> state) : state(std::move(state)) {}

IconRowStream::~IconRowStream() = default;

int IconRowStream::Width() const {
    return state->shape.width;
}

int IconRowStream::Height() const {
    return state->shape.height;
}

int IconRowStream::Components() const {
    return ComponentsOf(state->shape);
}

unsigned char const* IconRowStream::Next() {
    return state->png ? state->png->Next() : state->NextBitmapRow();
}
