#include "host/PngRows.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "imaging/HostBuffer.h"
#include "platform/ForwardReader.h"
#include "platform/RegularFile.h"
#include "platform/ScratchFile.h"

// libpng reports errors by jumping back; each function that sets the jump
// target touches no C++ object with a destructor between it and its return.

namespace {

constexpr quint32 ChunkType(char const (&name)[5]) {
    return quint32(quint8(name[0])) << 24 | quint32(quint8(name[1])) << 16 |
           quint32(quint8(name[2])) << 8 | quint8(name[3]);
}

// Ancillary chunks that libpng steps over unread: those it does not know,
// and text and Exif, which ReadInfo tells it to.
bool UnreadByLibpng(quint32 type) {
    static constexpr std::array<quint32, 14> kKnownAndRead = {
        ChunkType("bKGD"), ChunkType("cHRM"), ChunkType("gAMA"), ChunkType("hIST"),
        ChunkType("iCCP"), ChunkType("oFFs"), ChunkType("pCAL"), ChunkType("pHYs"),
        ChunkType("sBIT"), ChunkType("sCAL"), ChunkType("sPLT"), ChunkType("sRGB"),
        ChunkType("tIME"), ChunkType("tRNS")};
    for (int shift = 0; shift < 32; shift += 8) {
        unsigned const letter = (type >> shift & 0xff) | 0x20;
        if (letter < 'a' || letter > 'z') return false;
    }
    bool const ancillary = (type & 0x20000000u) != 0;
    return ancillary &&
           std::find(kKnownAndRead.begin(), kKnownAndRead.end(), type) == kKnownAndRead.end();
}

struct PngSource {
    explicit PngSource(platform::RegularFile const& file) : bytes(file) {}

    // Where libpng reads the chunk that starts at offset, before the
    // pixels: chunks it would step over unread are stepped over here, before
    // it reads their headers, so that a file of millions of them costs it
    // nothing. Only whole chunks of a sound length and name go: libpng tells
    // the others' faults as it would.
    void StepOverUnreadChunks() {
        for (;;) {
            std::span<unsigned char const> const head = bytes.At(offset, 8);
            nextChunk = -1;
            if (head.size() < 8) return;
            auto const number = [&head](std::size_t at) {
                return quint32(head[at]) << 24 | quint32(head[at + 1]) << 16 |
                       quint32(head[at + 2]) << 8 | head[at + 3];
            };
            quint32 const length = number(0);
            quint32 const type = number(4);
            if (length > 0x7fffffffu || type == ChunkType("IDAT")) return;
            qint64 const end = offset + 12 + qint64(length);
            if (!UnreadByLibpng(type) || end > bytes.Size()) {
                nextChunk = end;
                return;
            }
            offset = end;
        }
    }

    platform::ForwardReader bytes;
    qint64 offset = 0;
    // Where the next chunk before the pixels starts, past the signature;
    // none once libpng reaches the pixels.
    qint64 nextChunk = 8;
    // libpng asked for memory and got none: the jump back is no damage.
    bool memoryShort = false;
};

// libpng asks for a few bytes at a time: a chunk's length and type, its
// check, a piece of its data.
void ReadFromFile(png_structp png, png_bytep data, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->offset == source->nextChunk) source->StepOverUnreadChunks();
    qint64 const count = static_cast<qint64>(length);
    if (source->bytes.Read(source->offset, reinterpret_cast<char*>(data), count) != count) {
        png_error(png, "The file ends early.");
    }
    source->offset += count;
}

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
    png_voidp const memory = std::malloc(size);
    if (!memory) static_cast<PngSource*>(png_get_mem_ptr(png))->memoryShort = true;
    return memory;
}

void Free(png_structp, png_voidp memory) {
    std::free(memory);
}

// Warnings change nothing read here.
void IgnoreWarning(png_structp, png_const_charp) {}

struct PngReading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSource source;

    explicit PngReading(platform::RegularFile const& file) : source(file) {
        png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning,
                                       &source, Allocate, Free);
        if (png) info = png_create_info_struct(png);
        if (info) png_set_read_fn(png, &source, ReadFromFile);
    }
    ~PngReading() { png_destroy_read_struct(&png, &info, nullptr); }
    PngReading(PngReading const&) = delete;
    PngReading& operator=(PngReading const&) = delete;

    void ThrowIfMemoryShort() const {
        if (!png || !info || source.memoryShort) throw std::bad_alloc();
    }
};

bool ReadInfo(PngReading& r) {
    if (!r.info || setjmp(png_jmpbuf(r.png))) return false;
    // A layer picture is held to its own limits by the caller.
    png_set_user_limits(r.png, 0x7fffffff, 0x7fffffff);
    // Text and Exif, however long, are stepped over unheld, as libpng steps
    // over chunks it does not know: no row needs them, and the picture's
    // orientation is read apart, from its file.
    static png_byte const kUnread[] = "eXIf\0iTXt\0tEXt\0zTXt";
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, kUnread, 4);
    png_read_info(r.png, r.info);
    return true;
}

// The rounding Qt takes 16-bit samples to 8 bits by: the nearest.
png_byte ToByte(unsigned sample) {
    unsigned const biased = sample + 128u;
    return static_cast<png_byte>((biased - (biased >> 8)) >> 8);
}

// How the samples as stored become the samples handed out, as Qt's reader
// and the conversions of its pictures make them.
struct Mapping {
    int type = 0;
    int depth = 0;
    int storedChannels = 0;
    int channels = 0;
    bool gray = false;
    bool alpha = false;
    bool interlaced = false;
    // Gray samples of a few bits, or of 8 bits with a transparent value:
    // Qt reads them through a table of grays whose transparent entry is
    // transparent black.
    bool grayTable = false;
    int transparentGray = -1;
    // A transparent colour of 16-bit gray or of RGB samples, matched as
    // stored.
    bool transparentColour = false;
    std::array<unsigned, 3> transparent{};
    // A palette: each entry's samples as handed out.
    std::vector<std::array<png_byte, 4>> palette;

    // The samples as stored are the samples handed out, byte for byte.
    bool AsStored() const {
        return depth == 8 && palette.empty() && !grayTable && !transparentColour &&
               storedChannels == channels;
    }
};

bool IsBitmap(int type, int depth) {
    return depth == 1 && (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_PALETTE);
}

Mapping MappingOf(PngReading const& r) {
    Mapping m;
    m.type = png_get_color_type(r.png, r.info);
    m.depth = png_get_bit_depth(r.png, r.info);
    m.storedChannels = png_get_channels(r.png, r.info);
    m.interlaced = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE;
    png_bytep trnsAlpha = nullptr;
    int trnsCount = 0;
    png_color_16p trnsColour = nullptr;
    bool const trns =
        png_get_tRNS(r.png, r.info, &trnsAlpha, &trnsCount, &trnsColour) & PNG_INFO_tRNS;
    switch (m.type) {
        case PNG_COLOR_TYPE_GRAY:
            m.gray = true;
            if (m.depth == 16) {
                m.alpha = m.transparentColour = trns && trnsColour;
                if (m.transparentColour) m.transparent[0] = trnsColour->gray;
            } else if (m.depth < 8 || trns) {
                m.grayTable = true;
                int const entries = 1 << m.depth;
                if (trns && trnsColour && trnsColour->gray < entries) {
                    m.transparentGray = trnsColour->gray;
                    m.alpha = true;
                }
            }
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            m.gray = m.alpha = true;
            break;
        case PNG_COLOR_TYPE_RGB:
            m.alpha = m.transparentColour = trns && trnsColour;
            if (m.transparentColour) {
                m.transparent = {trnsColour->red, trnsColour->green, trnsColour->blue};
            }
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            m.alpha = true;
            break;
        case PNG_COLOR_TYPE_PALETTE: {
            png_colorp colours = nullptr;
            int count = 0;
            png_get_PLTE(r.png, r.info, &colours, &count);
            bool identityGray = count > 0;
            for (int i = 0; i < count; ++i) {
                png_byte const a = trns && trnsAlpha && i < trnsCount ? trnsAlpha[i] : 255;
                m.palette.push_back({colours[i].red, colours[i].green, colours[i].blue, a});
                m.alpha = m.alpha || a != 255;
                identityGray = identityGray && colours[i].red == i && colours[i].green == i &&
                               colours[i].blue == i && a == 255;
            }
            m.gray = identityGray;
            break;
        }
        default:
            break;
    }
    m.channels = (m.gray ? 1 : 3) + (m.alpha ? 1 : 0);
    return m;
}

// One row of samples as stored (a byte each below 16 bits, unpacked) into
// the row handed out.
void MapRow(Mapping const& m, png_byte const* in, int width, png_byte* out) {
    bool const wide = m.depth == 16;
    auto const stored = [&](int i) -> unsigned {
        return wide ? (unsigned{in[2 * i]} << 8) | in[2 * i + 1] : in[i];
    };
    auto const byte = [&](unsigned sample) -> png_byte {
        return wide ? ToByte(sample) : static_cast<png_byte>(sample);
    };
    int const n = m.storedChannels;
    for (int x = 0; x < width; ++x) {
        if (!m.palette.empty()) {
            // Qt reads an index past the palette as its first entry.
            unsigned const index = in[x] < m.palette.size() ? in[x] : 0;
            std::array<png_byte, 4> const& entry = m.palette[index];
            out = std::copy_n(entry.begin(), m.gray ? 1 : m.alpha ? 4 : 3, out);
            continue;
        }
        if (m.grayTable) {
            unsigned const sample = in[x];
            bool const clear = static_cast<int>(sample) == m.transparentGray;
            *out++ = clear ? 0 : static_cast<png_byte>(sample * 255u / ((1u << m.depth) - 1u));
            if (m.alpha) *out++ = clear ? 0 : 255;
            continue;
        }
        bool clear = m.transparentColour;
        int const colours = m.gray ? 1 : 3;
        for (int c = 0; c < colours; ++c) {
            unsigned const sample = stored(x * n + c);
            clear = clear && sample == m.transparent[static_cast<std::size_t>(c)];
            *out++ = byte(sample);
        }
        if (m.transparentColour) {
            *out++ = clear ? 0 : 255;
        } else if (m.alpha) {
            *out++ = byte(stored(x * n + colours));
        }
    }
}

// Unpacks samples of a few bits and takes in interlaced rows; returns the
// bytes of one row as stored, or 0 after a jump back.
png_size_t PrepareRows(PngReading& r, Mapping const& m, int& passes) {
    if (setjmp(png_jmpbuf(r.png))) return 0;
    if (m.depth < 8) png_set_packing(r.png);
    passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    return png_get_rowbytes(r.png, r.info);
}

bool ReadRow(PngReading& r, png_bytep row) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_row(r.png, row, nullptr);
    return true;
}

}  // namespace

std::optional<PngShape> PngFileShape(platform::RegularFile const& file) {
    unsigned char signature[8];
    if (file.ReadAt(0, reinterpret_cast<char*>(signature), 8) != 8 ||
        png_sig_cmp(signature, 0, 8) != 0) {
        return std::nullopt;
    }
    PngReading r(file);
    if (!ReadInfo(r)) {
        r.ThrowIfMemoryShort();
        return std::nullopt;
    }
    Mapping const m = MappingOf(r);
    if (IsBitmap(m.type, m.depth)) return std::nullopt;
    int const storedBytes = m.storedChannels * (m.depth == 16 ? 2 : 1);
    return PngShape{static_cast<int>(png_get_image_width(r.png, r.info)),
                    static_cast<int>(png_get_image_height(r.png, r.info)),
                    m.alpha,
                    m.gray,
                    m.interlaced,
                    storedBytes};
}

struct PngRowStream::State {
    explicit State(platform::RegularFile const& file) : reading(file) {}

    PngReading reading;
    Mapping mapping;
    int width = 0;
    int height = 0;
    int passes = 1;
    int next = 0;
    png_size_t storedRowBytes = 0;
    // An interlaced file's samples held whole.
    HostBuffer<png_byte> whole;
    std::vector<png_byte> stored;
    std::vector<png_byte> row;
    // An interlaced file's samples kept aside, where they start in the file,
    // and the rows of them read back at once.
    platform::ScratchFile* aside = nullptr;
    qint64 asideAt = 0;
    int storedTop = 0;
    int storedRows = 0;

    // An interlaced file's every pass, into its samples as stored: in
    // memory, or aside, each row a pass adds to read, completed and written
    // back.
    bool ReadWhole() {
        if (!aside) {
            whole = MakeHostBuffer<png_byte>(storedRowBytes * static_cast<std::size_t>(height));
            for (int pass = 0; pass < passes; ++pass) {
                for (int y = 0; y < height; ++y) {
                    if (!ReadRow(reading, whole.get() + storedRowBytes * std::size_t(y))) {
                        return false;
                    }
                }
            }
            return true;
        }
        qint64 const rowBytes = qint64(storedRowBytes);
        asideAt = aside->LayOut(rowBytes * height);
        // Within the room its caller took, where the header told it true.
        if (!aside->IsOpen() || !aside->Allocate(asideAt, rowBytes * height)) aside->Throw();
        stored.resize(storedRowBytes);
        for (int pass = 0; pass < passes; ++pass) {
            for (int y = 0; y < height; ++y) {
                if (!PNG_ROW_IN_INTERLACE_PASS(y, pass) ||
                    PNG_PASS_COLS(png_uint_32(width), pass) == 0) {
                    if (!ReadRow(reading, nullptr)) return false;
                    continue;
                }
                char* const bytes = reinterpret_cast<char*>(stored.data());
                qint64 const at = asideAt + rowBytes * y;
                if (!aside->ReadAt(at, bytes, rowBytes)) aside->Throw();
                if (!ReadRow(reading, stored.data())) return false;
                if (!aside->WriteAt(at, bytes, rowBytes)) aside->Throw();
            }
        }
        return true;
    }

    // Row y of the samples as stored, read whole or aside.
    png_byte const* StoredRow(int y) {
        if (!aside) return whole.get() + storedRowBytes * std::size_t(y);
        if (y < storedTop || y >= storedTop + storedRows) {
            constexpr std::size_t kBytesAtOnce = std::size_t{256} << 10;
            storedTop = y;
            storedRows =
                std::min(height - y, int(std::max<std::size_t>(kBytesAtOnce / storedRowBytes, 1)));
            stored.resize(storedRowBytes * std::size_t(storedRows));
            if (!aside->ReadAt(asideAt + qint64(storedRowBytes) * y,
                               reinterpret_cast<char*>(stored.data()),
                               qint64(storedRowBytes) * storedRows)) {
                aside->Throw();
            }
        }
        return stored.data() + storedRowBytes * std::size_t(y - storedTop);
    }
};

PngRowStream::PngRowStream(std::unique_ptr<State> state) : state(std::move(state)) {}

PngRowStream::~PngRowStream() = default;

std::unique_ptr<PngRowStream> PngRowStream::Open(platform::RegularFile const& file,
                                                 platform::ScratchFile* aside) {
    auto state = std::make_unique<State>(file);
    state->aside = aside;
    PngReading& r = state->reading;
    if (!ReadInfo(r)) {
        r.ThrowIfMemoryShort();
        return nullptr;
    }
    state->mapping = MappingOf(r);
    if (IsBitmap(state->mapping.type, state->mapping.depth)) return nullptr;
    state->width = static_cast<int>(png_get_image_width(r.png, r.info));
    state->height = static_cast<int>(png_get_image_height(r.png, r.info));
    state->storedRowBytes = PrepareRows(r, state->mapping, state->passes);
    if (state->storedRowBytes == 0) {
        r.ThrowIfMemoryShort();
        return nullptr;
    }
    if (!state->mapping.interlaced) state->stored.resize(state->storedRowBytes);
    if (!state->mapping.AsStored()) {
        state->row.resize(static_cast<std::size_t>(state->width) *
                          static_cast<std::size_t>(state->mapping.channels));
    }
    return std::unique_ptr<PngRowStream>(new PngRowStream(std::move(state)));
}

int PngRowStream::Width() const {
    return state->width;
}

int PngRowStream::Height() const {
    return state->height;
}

int PngRowStream::Components() const {
    return state->mapping.channels;
}

std::size_t PngRowStream::WholeBytes() const {
    return state->mapping.interlaced ? state->storedRowBytes * std::size_t(state->height) : 0;
}

unsigned char const* PngRowStream::Next() {
    State& s = *state;
    if (s.next >= s.height) return nullptr;
    png_byte const* stored = nullptr;
    if (s.mapping.interlaced) {
        if (s.next == 0 && !s.ReadWhole()) {
            s.reading.ThrowIfMemoryShort();
            s.next = s.height;
            return nullptr;
        }
        stored = s.StoredRow(s.next);
    } else {
        if (!ReadRow(s.reading, s.stored.data())) {
            s.reading.ThrowIfMemoryShort();
            s.next = s.height;
            return nullptr;
        }
        stored = s.stored.data();
    }
    ++s.next;
    if (s.mapping.AsStored()) return stored;
    MapRow(s.mapping, stored, s.width, s.row.data());
    return s.row.data();
}
