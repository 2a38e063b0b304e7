#include "host/PngRows.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "platform/RegularFile.h"

// libpng reports errors by jumping back; each function that sets the jump
// target touches no C++ object with a destructor between it and its return.

namespace {

struct PngSource {
    platform::RegularFile const* file = nullptr;
    qint64 offset = 0;
};

void ReadFromFile(png_structp png, png_bytep data, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    qint64 done = 0;
    while (done < static_cast<qint64>(length)) {
        qint64 const got =
            source->file->ReadAt(source->offset + done, reinterpret_cast<char*>(data) + done,
                                 static_cast<qint64>(length) - done);
        if (got <= 0) png_error(png, "The file ends early.");
        done += got;
    }
    source->offset += done;
}

// Warnings change nothing read here.
void IgnoreWarning(png_structp, png_const_charp) {}

struct PngReading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSource source;

    explicit PngReading(platform::RegularFile const& file) {
        source.file = &file;
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
        if (png) info = png_create_info_struct(png);
        if (info) png_set_read_fn(png, &source, ReadFromFile);
    }
    ~PngReading() { png_destroy_read_struct(&png, &info, nullptr); }
    PngReading(PngReading const&) = delete;
    PngReading& operator=(PngReading const&) = delete;
};

bool ReadInfo(PngReading& r) {
    if (!r.info || setjmp(png_jmpbuf(r.png))) return false;
    // A layer picture is held to its own limits by the caller.
    png_set_user_limits(r.png, 0x7fffffff, 0x7fffffff);
    png_read_info(r.png, r.info);
    return true;
}

PngShape ShapeOf(PngReading const& r) {
    png_uint_32 const width = png_get_image_width(r.png, r.info);
    png_uint_32 const height = png_get_image_height(r.png, r.info);
    int const type = png_get_color_type(r.png, r.info);
    int const depth = png_get_bit_depth(r.png, r.info);
    bool const transparentColour = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    bool const interlaced = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE;
    bool const plain = type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA ||
                       type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA;
    return {static_cast<int>(width), static_cast<int>(height), (type & PNG_COLOR_MASK_ALPHA) != 0,
            (type & PNG_COLOR_MASK_COLOR) == 0,
            plain && depth == 8 && !transparentColour && !interlaced};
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
    if (!ReadInfo(r)) return std::nullopt;
    return ShapeOf(r);
}

struct PngRowStream::State {
    explicit State(platform::RegularFile const& file) : reading(file) {}

    PngReading reading;
    PngShape shape;
    int channels = 0;
    int next = 0;
    std::vector<png_byte> row;
};

PngRowStream::PngRowStream(std::unique_ptr<State> state) : state(std::move(state)) {}

PngRowStream::~PngRowStream() = default;

std::unique_ptr<PngRowStream> PngRowStream::Open(platform::RegularFile const& file) {
    auto state = std::make_unique<State>(file);
    if (!ReadInfo(state->reading)) return nullptr;
    state->shape = ShapeOf(state->reading);
    if (!state->shape.byRows) return nullptr;
    state->channels = png_get_channels(state->reading.png, state->reading.info);
    state->row.resize(static_cast<std::size_t>(state->shape.width) *
                      static_cast<std::size_t>(state->channels));
    return std::unique_ptr<PngRowStream>(new PngRowStream(std::move(state)));
}

int PngRowStream::Width() const {
    return state->shape.width;
}

int PngRowStream::Height() const {
    return state->shape.height;
}

int PngRowStream::Components() const {
    return state->channels;
}

unsigned char const* PngRowStream::Next() {
    if (state->next >= state->shape.height || !ReadRow(state->reading, state->row.data())) {
        return nullptr;
    }
    ++state->next;
    return state->row.data();
}
