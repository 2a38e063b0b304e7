#include "host/GifRows.h"

#include <gif_lib.h>

#include <algorithm>
#include <vector>

#include "host/GifBlocks.h"
#include "host/GifImage.h"
#include "platform/RegularFile.h"

namespace {

// What decoding holds whole beside a few rows: where the lines that show
// go, and an interlaced image's lines that show and the line each row shows.
std::size_t WholeBytesOf(GifImage const& image) {
    std::size_t const places = image.places.size() * sizeof(GifLinePlace);
    if (!image.interlaced) return places;
    std::size_t const rows =
        std::size_t(image.screenHeight - std::min(image.top, image.screenHeight));
    return places + image.places.size() * std::size_t(image.shownWidth) + rows * sizeof(int);
}

// Whether the codes giflib failed on ended early as Qt's reader takes them,
// the image's sub-blocks whole in the file: at an end code (giflib reads no
// further than its sub-block), or at the end of the sub-blocks (giflib read
// no further than the empty one that ends them).
bool EndedEarly(GifReading& reading, GifImage const& image) {
    switch (reading.gif->Error) {
        case D_GIF_ERR_EOF_TOO_SOON:
            return AfterGifSubBlocks(reading.bytes, reading.offset).has_value();
        case D_GIF_ERR_IMAGE_DEFECT:
            return AfterGifSubBlocks(reading.bytes, image.dataStart) == reading.offset;
        default:
            return false;
    }
}

// The pixels the codes of the line after the first `lines` give before they
// end early, read again from the start of the file: giflib tells only that
// a line ended early, not where. None where they are damaged.
std::optional<int> PixelsBeforeTheEnd(platform::RegularFile const& file, GifImage const& image,
                                      int lines) {
    GifReading reading(file);
    if (!ReadGifImage(reading)) return std::nullopt;
    std::vector<GifPixelType> line(std::size_t(image.width));
    for (int y = 0; y < lines; ++y) {
        if (DGifGetLine(reading.gif, line.data(), image.width) == GIF_ERROR) return std::nullopt;
    }
    for (int x = 0; x < image.width; ++x) {
        if (DGifGetLine(reading.gif, line.data(), 1) == GIF_ERROR) {
            if (!EndedEarly(reading, image)) return std::nullopt;
            return x;
        }
    }
    return image.width;
}

// Where a row's image pixels come from: the pixels of a line, `count` of
// them, those past them from the line `under` (else the fill).
struct RowSource {
    unsigned char const* line = nullptr;
    int count = 0;
    unsigned char const* under = nullptr;
};

}  // namespace

std::optional<GifShape> GifFileShape(platform::RegularFile const& file) {
    GifReading reading(file);
    std::optional<GifImage> const image = ReadGifImage(reading);
    if (!image) return std::nullopt;
    return GifShape{.width = image->screenWidth,
                    .height = image->screenHeight,
                    .alpha = image->transparent >= 0,
                    .decodedPixels = image->DecodedPixels(),
                    .wholeBytes = WholeBytesOf(*image)};
}

struct GifRowStream::State {
    State(platform::RegularFile const& file, std::unique_ptr<GifReading> reading, GifImage image)
        : file(file),
          reading(std::move(reading)),
          image(std::move(image)),
          components(this->image.transparent >= 0 ? 4 : 3),
          line(std::size_t(this->image.width)),
          row(std::size_t(this->image.screenWidth) * std::size_t(components)) {}

    // Decodes the next line of the image into `line`: the pixels its codes
    // gave, all of its width but where they end early; none where they
    // are damaged or the file can no longer be read.
    std::optional<int> DecodeLine() {
        if (DGifGetLine(reading->gif, line.data(), image.width) == GIF_OK) {
            ++decoded;
            // giflib reads the sub-blocks after the image's last line to
            // their end; past the last line that shows, they are walked
            // over here. Either way, a file that does not hold them whole
            // is no picture, however few of its pixels show.
            bool const whole = decoded == image.height || decoded < int(image.places.size()) ||
                               AfterGifSubBlocks(reading->bytes, reading->offset).has_value();
            return whole ? std::optional(image.width) : std::nullopt;
        }
        if (!EndedEarly(*reading, image)) return std::nullopt;
        return PixelsBeforeTheEnd(file, image, decoded);
    }

    // An interlaced image's lines that show, decoded whole, and the line
    // each row shows as Qt's reader leaves it, the line the codes ended in
    // over the one it was copied from.
    bool DecodeWhole() {
        std::size_t const shown = std::size_t(image.shownWidth);
        lines.resize(image.places.size() * shown);
        shows.assign(std::size_t(std::max(image.screenHeight - image.top, 0)), -1);
        for (std::size_t k = 0; k < image.places.size(); ++k) {
            GifLinePlace const& place = image.places[k];
            std::optional<int> const count = DecodeLine();
            if (!count) return false;
            std::copy_n(line.begin(), shown, lines.begin() + std::ptrdiff_t(k * shown));
            std::size_t const row = std::size_t(place.row - image.top);
            if (*count < image.width) {
                endedRow = place.row;
                endedCount = *count;
                endedUnder = shows[row];
                shows[row] = int(k);
                return true;
            }
            for (std::size_t c = 0; c <= std::size_t(place.copies); ++c) shows[row + c] = int(k);
        }
        return true;
    }

    // Where row y's image pixels come from, an image stored in lines in
    // order decoded as its row is reached; none where its codes are damaged.
    std::optional<RowSource> SourceOf(int y) {
        int const k = y - image.top;
        if (k < 0 || k >= int(image.places.size())) return RowSource{};
        if (image.interlaced) {
            int const shown = shows[std::size_t(k)];
            auto const at = [this](int line) {
                return line < 0 ? nullptr
                                : lines.data() + std::size_t(line) * std::size_t(image.shownWidth);
            };
            if (y != endedRow) return RowSource{at(shown), image.shownWidth};
            return RowSource{at(shown), endedCount, at(endedUnder)};
        }
        if (ended) return RowSource{};
        std::optional<int> const count = DecodeLine();
        if (!count) return std::nullopt;
        ended = *count < image.width;
        return RowSource{line.data(), *count};
    }

    template <int Components>
    void Fill(RowSource const& source) {
        unsigned char* out = row.data();
        int const left = image.left;
        int const right = left + image.shownWidth;
        for (int x = 0; x < image.screenWidth; ++x, out += Components) {
            QRgb colour = image.fill;
            if (x >= left && x < right && source.line) {
                int const i = x - left;
                if (i < source.count) {
                    colour = image.colours[source.line[i]];
                } else if (source.under) {
                    colour = image.colours[source.under[i]];
                }
            }
            out[0] = static_cast<unsigned char>(qRed(colour));
            out[1] = static_cast<unsigned char>(qGreen(colour));
            out[2] = static_cast<unsigned char>(qBlue(colour));
            if constexpr (Components == 4) out[3] = static_cast<unsigned char>(qAlpha(colour));
        }
    }

    platform::RegularFile const& file;
    std::unique_ptr<GifReading> const reading;
    GifImage const image;
    int const components;
    // The line decoded last, how many have been, and whether the codes have
    // ended early.
    std::vector<GifPixelType> line;
    int decoded = 0;
    bool ended = false;
    // An interlaced image's lines that show, and the line each row from
    // the image's top shows (-1 none).
    std::vector<unsigned char> lines;
    std::vector<int> shows;
    // The row the codes of an interlaced image ended early in, the pixels
    // they gave it, and the line it showed before.
    int endedRow = -1;
    int endedCount = 0;
    int endedUnder = -1;
    std::vector<unsigned char> row;
    int next = 0;
};

std::unique_ptr<GifRowStream> GifRowStream::Open(platform::RegularFile const& file,
                                                 qint64 pixelsAtMost,
                                                 std::size_t wholeBytesAtMost) {
    auto reading = std::make_unique<GifReading>(file);
    std::optional<GifImage> image = ReadGifImage(*reading);
    if (!image || image->DecodedPixels() > pixelsAtMost ||
        WholeBytesOf(*image) > wholeBytesAtMost) {
        return nullptr;
    }
    // Where no line shows, none is decoded.
    if (image->places.empty() && !AfterGifSubBlocks(reading->bytes, image->dataStart)) {
        return nullptr;
    }
    auto state = std::make_unique<State>(file, std::move(reading), std::move(*image));
    if (state->image.interlaced && !state->DecodeWhole()) return nullptr;
    return std::unique_ptr<GifRowStream>(new GifRowStream(std::move(state)));
}

GifRowStream::GifRowStream(std::unique_ptr<State> state) : state(std::move(state)) {}

GifRowStream::~GifRowStream() = default;

int GifRowStream::Width() const {
    return state->image.screenWidth;
}

int GifRowStream::Height() const {
    return state->image.screenHeight;
}

int GifRowStream::Components() const {
    return state->components;
}

unsigned char const* GifRowStream::Next() {
    State& s = *state;
    if (s.next >= s.image.screenHeight) return nullptr;
    std::optional<RowSource> const source = s.SourceOf(s.next);
    if (!source) return nullptr;
    if (s.components == 4) {
        s.Fill<4>(*source);
    } else {
        s.Fill<3>(*source);
    }
    ++s.next;
    return s.row.data();
}
