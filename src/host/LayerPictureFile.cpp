#include "host/LayerPictureFile.h"

#include <QByteArray>
#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "host/BmpRows.h"
#include "host/GifRows.h"
#include "host/IconRows.h"
#include "host/JpegCodec.h"
#include "host/LayerPictureOrientation.h"
#include "host/PngRows.h"
#include "host/PnmRows.h"
#include "host/Translate.h"
#include "host/XpmRows.h"
#include "platform/ForwardReader.h"
#include "platform/RegularFile.h"
#include "platform/ScratchPictures.h"

namespace {

// The reader a file is read by; none for any kind the project does not
// read, which is no picture.
enum class Road { kNone, kJpeg, kPng, kBmp, kIcon, kGif, kPnm, kXpm };

// How a file is read, told by its content whatever its name says, with what
// its header gives as stored (not turned).
struct Header {
    Road road = Road::kNone;
    LayerPictureHeader told;
    // The orientation its file records, where the walk that read its
    // header read it too; 0 where it did not.
    int orientation = 0;
};

PixelOrganization LayoutOf(int channels) {
    bool const gray = channels <= 2;
    return PixelOrganization(gray ? kColorSpaceGray : kColorSpaceRGB, gray ? 1 : 3,
                             channels == 2 || channels == 4);
}

// The most scans a progressive JPEG of this many pixels may have.
int ScansAtMost(qint64 pixels) {
    return int(std::clamp<qint64>(kLayerPictureScanPixelsAtMost / std::max<qint64>(pixels, 1), 1,
                                  kLayerPictureScansAtMost));
}

LayerPictureHeader TooLarge(LayerPictureLimit::Kind kind, qint64 most) {
    return {LayerPictureHeader::Verdict::kTooLarge, {}, {kind, most}};
}

LayerPictureHeader Picture(LayerPictureShape const& shape) {
    return {LayerPictureHeader::Verdict::kPicture, shape, {}};
}

// The first bytes of a file, as many as it has up to `count`.
QByteArray Head(platform::RegularFile const& file, int count) {
    QByteArray head(count, '\0');
    head.resize(std::max<qint64>(file.ReadAt(0, head.data(), count), 0));
    return head;
}

// The orientation of a JPEG that LayerPictureOrientation reads by its
// marker walk (its first marker right after the start of image), read from
// the segments the header's walk passed; 0 for any other.
int JpegOrientation(platform::RegularFile const& file, QByteArray const& head,
                    JpegOrientationLook const& look) {
    if (!head.startsWith("\xFF\xD8\xFF")) return 0;
    platform::ForwardReader bytes(file);
    return look.Orientation(bytes).value_or(1);
}

std::optional<Header> JpegHeader(platform::RegularFile const& file, QByteArray const& head) {
    JpegOrientationLook look;
    std::optional<JpegShape> const jpeg =
        JpegFileShape(file, kLayerPictureScansAtMost,
                      [&look](platform::ForwardReader& bytes, JpegHeaderStep const& segment) {
                          look.Passed(bytes, segment);
                      });
    if (!jpeg || jpeg->colours == PhotoColours::kOther) return {};
    bool const gray = jpeg->colours == PhotoColours::kGrayscale;
    // Qt decoded CMYK at its own size, then scaled: so it stays.
    LayerPictureShape const shape{.width = jpeg->width,
                                  .height = jpeg->height,
                                  .gray = gray,
                                  .reducible = jpeg->colours != PhotoColours::kCmyk,
                                  .scans = jpeg->scans,
                                  .wholeBytes = jpeg->coefficientBytes,
                                  .wholeAside = true};
    qint64 const pixels = qint64{jpeg->width} * jpeg->height;
    if (!jpeg->oneScan && jpeg->scans > ScansAtMost(pixels)) {
        return Header{Road::kJpeg, TooLarge(LayerPictureLimit::Kind::kScans, ScansAtMost(pixels))};
    }
    return Header{Road::kJpeg, Picture(shape), JpegOrientation(file, head, look)};
}

std::optional<Header> PngHeader(platform::RegularFile const& file) {
    std::optional<PngShape> const png = PngFileShape(file);
    if (!png) return {};
    std::size_t const stored = png->interlaced
                                   ? std::size_t(png->width) * std::size_t(png->height) *
                                         std::size_t(png->storedBytesPerPixel)
                                   : 0;
    return Header{Road::kPng, Picture({.width = png->width,
                                       .height = png->height,
                                       .alpha = png->alpha,
                                       .gray = png->gray,
                                       .wholeBytes = stored,
                                       .wholeAside = true})};
}

// BMP files, read row by row by the project's own decoder, which alone
// judges them, and held to kWholeLayerPicturePixelsAtMost, as the limits'
// words tell of every kind but JPEG and PNG.
std::optional<Header> BmpHeader(platform::RegularFile const& file) {
    std::optional<BmpShape> const bmp = BmpFileShape(file);
    if (!bmp) return {};
    return Header{Road::kBmp, Picture({.width = bmp->width,
                                       .height = bmp->height,
                                       .alpha = bmp->alpha,
                                       .gray = bmp->gray,
                                       .wholeBytes = bmp->wholeBytes})};
}

// Icons and cursors, their first picture read by the project's own PNG or
// BMP decoder, which alone judges it, held to the size their directory
// tells.
std::optional<Header> IconHeader(platform::RegularFile const& file) {
    std::optional<IconShape> const icon = IconFileShape(file);
    if (!icon) return {};
    return Header{Road::kIcon, Picture({.width = icon->width,
                                        .height = icon->height,
                                        .alpha = icon->alpha,
                                        .gray = icon->gray,
                                        .wholeBytes = icon->wholeBytes,
                                        .wholeAside = true})};
}

// GIF files, their first image decoded by giflib as far as it shows, held
// to kWholeLayerPicturePixelsAtMost, both the screen's pixels and those of
// the image decoded, as the limits' words tell of every kind but JPEG and
// PNG.
std::optional<Header> GifHeader(platform::RegularFile const& file) {
    std::optional<GifShape> const gif = GifFileShape(file);
    if (!gif) return {};
    if (qint64{gif->width} * gif->height > kWholeLayerPicturePixelsAtMost ||
        gif->decodedPixels > kWholeLayerPicturePixelsAtMost) {
        return Header{Road::kGif, TooLarge(LayerPictureLimit::Kind::kWholePixels,
                                           kWholeLayerPicturePixelsAtMost)};
    }
    return Header{Road::kGif, Picture({.width = gif->width,
                                       .height = gif->height,
                                       .alpha = gif->alpha,
                                       .wholeBytes = gif->wholeBytes})};
}

// Gray and colour portable pictures, read row by row by the project's own
// reader (Qt's reads their text a byte at a time), held to
// kWholeLayerPicturePixelsAtMost as BMP files are; a bitmap is no picture.
std::optional<Header> PnmHeader(platform::RegularFile const& file) {
    std::optional<PnmShape> const pnm = PnmFileShape(file);
    if (!pnm) return {};
    return Header{Road::kPnm,
                  Picture({.width = pnm->width, .height = pnm->height, .gray = pnm->gray})};
}

// The most colours an XPM of this many pixels may have: no more than it
// can show.
int ColoursAtMost(qint64 pixels) {
    return int(std::min<qint64>(pixels, kLayerPictureColoursAtMost));
}

// XPM files, read by the project's own reader, their colour table held to
// the colours the picture can show before it is read.
std::optional<Header> XpmHeader(platform::RegularFile const& file) {
    std::optional<XpmValues> const values = XpmFileValues(file);
    if (!values) return {};
    qint64 const pixels = qint64{values->width} * values->height;
    if (values->colours > ColoursAtMost(pixels)) {
        return Header{Road::kXpm,
                      TooLarge(LayerPictureLimit::Kind::kColours, ColoursAtMost(pixels))};
    }
    if (pixels > kWholeLayerPicturePixelsAtMost) {
        return Header{Road::kXpm, TooLarge(LayerPictureLimit::Kind::kWholePixels,
                                           kWholeLayerPicturePixelsAtMost)};
    }
    std::optional<XpmShape> const xpm = XpmFileShape(file, kLayerPictureColoursAtMost);
    if (!xpm) return {};
    return Header{Road::kXpm, Picture({.width = xpm->width,
                                       .height = xpm->height,
                                       .alpha = xpm->alpha,
                                       .gray = xpm->gray,
                                       .wholeBytes = xpm->wholeBytes})};
}

// The road a file is read by, named by its first bytes as Qt's readers
// know them: a JPEG, a PNG, a BMP, an icon, a GIF, a portable picture or an
// XPM by the project's own, which alone judges it (Qt's libjpeg and libpng
// have none of its bounds, Qt's BMP and portable readers take a byte at a
// time, its icon reader decodes a PNG picture whole whatever its directory
// tells, its GIF reader decodes every code of an image, and its XPM reader
// builds any colour table its header tells); none for any other (an X
// bitmap, the one further kind Qt reads here, is no picture a layer
// draws).
Road RoadOf(QByteArray const& head) {
    if (head.startsWith("\xFF\xD8")) return Road::kJpeg;
    if (head.startsWith("\x89PNG\r\n\x1A\n")) return Road::kPng;
    if (head.startsWith("BM")) return Road::kBmp;
    if (head.startsWith(QByteArray("\0\0\1\0", 4)) || head.startsWith(QByteArray("\0\0\2\0", 4))) {
        return Road::kIcon;
    }
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return Road::kGif;
    if (head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6') return Road::kPnm;
    if (head.startsWith("/* XPM")) return Road::kXpm;
    return Road::kNone;
}

Road RoadOf(platform::RegularFile const& file) {
    return RoadOf(Head(file, 8));
}

std::optional<Header> ReadHeader(platform::RegularFile const& file) {
    if (!file.IsOpen() || file.Size() <= 0) return {};
    if (file.Size() > kLayerPictureBytesAtMost) {
        return Header{Road::kNone,
                      TooLarge(LayerPictureLimit::Kind::kFileBytes, kLayerPictureBytesAtMost)};
    }
    QByteArray const head = Head(file, 8);
    switch (RoadOf(head)) {
        case Road::kJpeg:
            return JpegHeader(file, head);
        case Road::kPng:
            return PngHeader(file);
        case Road::kBmp:
            return BmpHeader(file);
        case Road::kIcon:
            return IconHeader(file);
        case Road::kGif:
            return GifHeader(file);
        case Road::kPnm:
            return PnmHeader(file);
        case Road::kXpm:
            return XpmHeader(file);
        case Road::kNone:
            break;
    }
    return {};
}

// Refuses a picture past the limits of its road, by its size.
void HoldToLimits(Header& header) {
    LayerPictureShape const& shape = header.told.shape;
    if (!header.told.IsPicture()) return;
    if (shape.width <= 0 || shape.height <= 0) {
        header.told = {};
        return;
    }
    if (std::max(shape.width, shape.height) > kLayerPictureSideAtMost) {
        header.told = TooLarge(LayerPictureLimit::Kind::kSide, kLayerPictureSideAtMost);
        return;
    }
    qint64 const pixels = qint64{shape.width} * shape.height;
    bool const whole = header.road != Road::kJpeg && header.road != Road::kPng;
    if (whole && pixels > kWholeLayerPicturePixelsAtMost) {
        header.told =
            TooLarge(LayerPictureLimit::Kind::kWholePixels, kWholeLayerPicturePixelsAtMost);
    } else if (pixels > kLayerPicturePixelsAtMost) {
        header.told = TooLarge(LayerPictureLimit::Kind::kPixels, kLayerPicturePixelsAtMost);
    }
}

std::optional<Header> ReadHeldHeader(platform::RegularFile const& file) {
    std::optional<Header> header = ReadHeader(file);
    if (!header) return header;
    HoldToLimits(*header);
    return header;
}

// The orientation the file of a picture by its header records.
int OrientationOf(platform::RegularFile const& file, Header const& header) {
    return header.orientation != 0 ? header.orientation : LayerPictureOrientation(file);
}

// The header a caller read of the file, as stored (not turned), on the road
// the file's first bytes name now; none for a file past the limit of bytes
// or of no kind read.
std::optional<Header> HeaderAsRead(platform::RegularFile const& file, LayerPictureShape shape) {
    if (!file.IsOpen() || file.Size() <= 0 || file.Size() > kLayerPictureBytesAtMost) return {};
    Road const road = RoadOf(file);
    if (road == Road::kNone) return {};
    if (shape.orientation == 6 || shape.orientation == 8) std::swap(shape.width, shape.height);
    return Header{road, Picture(shape)};
}

// Where a picture's rows come from, as stored (not turned).
class StoredRows {
public:
    virtual ~StoredRows() = default;
    int width = 0;
    int height = 0;
    PixelOrganization layout;
    // The next row; null where the picture is damaged.
    virtual unsigned char const* Next() = 0;
};

// Rows as a stream of the project's own reads them.
template <class Stream>
class StreamedRows : public StoredRows {
public:
    explicit StreamedRows(std::unique_ptr<Stream> stream) : stream(std::move(stream)) {
        width = this->stream->Width();
        height = this->stream->Height();
        layout = LayoutOf(this->stream->Components());
    }
    unsigned char const* Next() override { return stream->Next(); }

private:
    std::unique_ptr<Stream> stream;
};

// The rows of the file on the road its header names, none where they would
// hold more whole than that header counted (a file written since it was
// read).
std::unique_ptr<StoredRows> OpenRows(platform::RegularFile const& file, Header const& header,
                                     int atLeastWidth, int atLeastHeight,
                                     LayerPictureRows const& rows) {
    std::size_t const whole = header.told.shape.wholeBytes;
    switch (header.road) {
        case Road::kJpeg:
            // A JPEG the header tells not reducible is decoded at its own size.
            if (!header.told.shape.reducible) atLeastWidth = atLeastHeight = INT_MAX;
            if (auto stream =
                    JpegRowStream::Open(file, atLeastWidth, atLeastHeight, header.told.shape.scans,
                                        rows.scans, rows.aside, whole)) {
                return std::make_unique<StreamedRows<JpegRowStream>>(std::move(stream));
            }
            return nullptr;
        case Road::kPng:
            if (auto stream = PngRowStream::Open(file, rows.aside);
                stream && stream->WholeBytes() <= whole) {
                return std::make_unique<StreamedRows<PngRowStream>>(std::move(stream));
            }
            return nullptr;
        case Road::kBmp:
            // An RLE bitmap, decoded whole before its first row, is heard
            // as a JPEG's scans are.
            if (auto stream =
                    BmpRowStream::Open(file, kWholeLayerPicturePixelsAtMost, rows.scans, whole)) {
                return std::make_unique<StreamedRows<BmpRowStream>>(std::move(stream));
            }
            return nullptr;
        case Road::kIcon:
            if (auto stream = IconRowStream::Open(file, rows.aside, whole)) {
                return std::make_unique<StreamedRows<IconRowStream>>(std::move(stream));
            }
            return nullptr;
        case Road::kGif:
            if (auto stream = GifRowStream::Open(file, kWholeLayerPicturePixelsAtMost, whole)) {
                return std::make_unique<StreamedRows<GifRowStream>>(std::move(stream));
            }
            return nullptr;
        case Road::kPnm:
            if (auto stream = PnmRowStream::Open(file)) {
                return std::make_unique<StreamedRows<PnmRowStream>>(std::move(stream));
            }
            return nullptr;
        case Road::kXpm:
            if (auto stream = XpmRowStream::Open(file, kLayerPictureColoursAtMost, whole)) {
                return std::make_unique<StreamedRows<XpmRowStream>>(std::move(stream));
            }
            return nullptr;
        case Road::kNone:
            return nullptr;
    }
    return nullptr;
}

// Whether the rows are of the form its header told, and of its size where
// the decoder does not reduce it: a file written since its header was read
// may give others, which its reader holds and whoever counted by that header
// would take.
bool AsTold(StoredRows const& stored, LayerPictureShape const& told) {
    return stored.layout.totalChannels == told.Channels() &&
           (told.reducible || (stored.width == told.width && stored.height == told.height));
}

// Every row as stored, into rows.
bool HandOn(StoredRows& stored, LayerPictureRows const& rows) {
    rows.start(stored.width, stored.height, stored.layout);
    for (int y = 0; y < stored.height; ++y) {
        unsigned char const* const row = stored.Next();
        if (!row) return false;
        rows.row(row);
    }
    return true;
}

// Where the turn takes the upright pixel (x, y) from, in a picture stored
// w x h, as Translate places them.
struct Turn {
    int orientation;
    int w;
    int h;

    std::pair<int, int> From(int x, int y) const {
        switch (orientation) {
            case 6:
                return {y, h - 1 - x};
            case 8:
                return {w - 1 - y, x};
            default:
                return {w - 1 - x, h - 1 - y};
        }
    }
};

// An upright row of `count` pixels of Channels samples, gathered from
// `from` on, each pixel `stride` samples from the last.
template <int Channels>
void GatherRow(unsigned char* out, unsigned char const* from, std::ptrdiff_t stride, int count) {
    for (int x = 0; x < count; ++x, out += Channels, from += stride) {
        for (int c = 0; c < Channels; ++c) out[c] = from[c];
    }
}

void GatherRow(unsigned char* out, unsigned char const* from, std::ptrdiff_t stride, int count,
               int channels) {
    switch (channels) {
        case 1:
            return GatherRow<1>(out, from, stride, count);
        case 2:
            return GatherRow<2>(out, from, stride, count);
        case 3:
            return GatherRow<3>(out, from, stride, count);
        default:
            return GatherRow<4>(out, from, stride, count);
    }
}

// Hands on upright rows top..bottom of a turned picture whose stored pixels
// from (left, up) on lie in `pixels`, `rowBytes` bytes a stored row.
void HandOnUpright(Turn const& turn, int top, int bottom, int left, int up,
                   unsigned char const* pixels, std::ptrdiff_t rowBytes, int channels,
                   std::vector<unsigned char>& row, LayerPictureRows const& rows) {
    int const width = turn.orientation == 3 ? turn.w : turn.h;
    auto const at = [&](int x, int y) {
        auto const [fx, fy] = turn.From(x, y);
        return pixels + std::ptrdiff_t(fy - up) * rowBytes + std::ptrdiff_t(fx - left) * channels;
    };
    for (int y = top; y < bottom; ++y) {
        unsigned char const* const first = at(0, y);
        std::ptrdiff_t const stride = width > 1 ? at(1, y) - first : 0;
        GatherRow(row.data(), first, stride, width, channels);
        rows.row(row.data());
    }
}

// The rows of a picture whose file records a turn: held whole as stored,
// then handed on upright, each row gathered from where the turn takes it.
bool HandOnTurned(StoredRows& stored, int orientation, LayerPictureRows const& rows) {
    Image<unsigned char> held(stored.layout, IntRect(0, 0, stored.width, stored.height));
    std::size_t const rowBytes = std::size_t(stored.width) * std::size_t(held.pixelStep);
    for (int y = 0; y < stored.height; ++y) {
        unsigned char const* const row = stored.Next();
        if (!row) return false;
        std::copy_n(row, rowBytes, held.At(0, y));
    }
    IntRect const upright = UprightBounds(held.Bounds(), orientation);
    Turn const turn{orientation, stored.width, stored.height};
    std::vector<unsigned char> row(std::size_t(upright.Width()) * std::size_t(held.pixelStep));
    rows.start(upright.Width(), upright.Height(), stored.layout);
    HandOnUpright(turn, 0, upright.Height(), 0, 0, held.Data(), held.rowStep, held.pixelStep, row,
                  rows);
    return true;
}

// The same, the picture as stored kept aside in a scratch file: by columns
// for a quarter turn, whose upright rows are its columns, a strip of them
// read at a time; by rows for a half turn.
bool HandOnTurnedAside(StoredRows& stored, int orientation, LayerPictureRows const& rows) {
    int const w = stored.width;
    int const h = stored.height;
    int const channels = stored.layout.totalChannels;
    bool const quarter = orientation == 6 || orientation == 8;
    platform::ScratchPictures aside(*rows.aside);
    platform::ScratchPictures::Writer writer(aside, w, h, channels, quarter);
    if (!writer.Opened()) aside.Throw();
    for (int y = 0; y < h; ++y) {
        unsigned char const* const row = stored.Next();
        if (!row) return false;
        if (!writer.Push(row)) aside.Throw();
    }
    platform::ScratchPictures::Place place;
    if (!writer.Finish(place)) aside.Throw();
    Turn const turn{orientation, w, h};
    int const uprightWidth = quarter ? h : w;
    int const uprightHeight = quarter ? w : h;
    // The stored columns (quarter) or the stored row (half) the upright rows
    // from `top` on are taken from.
    int const band = quarter ? platform::ScratchPictures::kStripColumns : 1;
    std::vector<unsigned char> read;
    std::vector<unsigned char> row(std::size_t(uprightWidth) * std::size_t(channels));
    rows.start(uprightWidth, uprightHeight, stored.layout);
    for (int top = 0; top < uprightHeight; top += band) {
        int const bottom = std::min(uprightHeight, top + band);
        // Every stored pixel these rows take lies in one rectangle.
        auto const [x0, y0] = turn.From(0, top);
        auto const [x1, y1] = turn.From(uprightWidth - 1, bottom - 1);
        int const left = std::min(x0, x1);
        int const up = std::min(y0, y1);
        int const right = std::max(x0, x1) + 1;
        int const down = std::max(y0, y1) + 1;
        std::size_t const stride = std::size_t(right - left) * std::size_t(channels);
        read.resize(stride * std::size_t(down - up));
        if (!aside.Read(place, left, up, right, down, read.data(), stride)) aside.Throw();
        HandOnUpright(turn, top, bottom, left, up, read.data(), std::ptrdiff_t(stride), channels,
                      row, rows);
    }
    return true;
}

}  // namespace

LayerPictureHeader ReadLayerPictureHeader(QString const& path) {
    return ReadLayerPictureHeader(platform::RegularFile(path));
}

LayerPictureHeader ReadLayerPictureHeader(platform::RegularFile const& file) {
    std::optional<Header> header = ReadHeldHeader(file);
    if (!header) return {};
    if (!header->told.IsPicture()) return header->told;
    LayerPictureShape& shape = header->told.shape;
    int const orientation = OrientationOf(file, *header);
    shape.orientation = orientation;
    if (orientation == 6 || orientation == 8) std::swap(shape.width, shape.height);
    // A picture turned by its file is held whole at the size it is decoded
    // at to be turned.
    if (TurnsUpright(orientation)) shape.bytesPerDecodedPixel = shape.Channels();
    return header->told;
}

bool DecodeLayerPicture(QString const& path, int atLeastWidth, int atLeastHeight,
                        LayerPictureRows const& rows) {
    return DecodeLayerPicture(platform::RegularFile(path), atLeastWidth, atLeastHeight, rows);
}

bool DecodeLayerPicture(platform::RegularFile const& file, int atLeastWidth, int atLeastHeight,
                        LayerPictureRows const& rows) {
    std::optional<Header> const header =
        rows.header ? HeaderAsRead(file, *rows.header) : ReadHeldHeader(file);
    if (!header || !header->told.IsPicture()) return false;
    int const orientation = rows.header ? rows.header->orientation : OrientationOf(file, *header);
    bool const turns = TurnsUpright(orientation);
    bool const across = orientation == 6 || orientation == 8;
    std::unique_ptr<StoredRows> const stored =
        OpenRows(file, *header, across ? atLeastHeight : atLeastWidth,
                 across ? atLeastWidth : atLeastHeight, rows);
    if (!stored || stored->width <= 0 || stored->height <= 0 ||
        !AsTold(*stored, header->told.shape)) {
        return false;
    }
    if (!turns) return HandOn(*stored, rows);
    return rows.aside ? HandOnTurnedAside(*stored, orientation, rows)
                      : HandOnTurned(*stored, orientation, rows);
}

std::optional<Image<unsigned char>> DecodeLayerPictureImage(QString const& path, int atLeastWidth,
                                                            int atLeastHeight,
                                                            platform::ScratchFile* aside) {
    std::optional<Image<unsigned char>> picture;
    int y = 0;
    bool const decoded = DecodeLayerPicture(
        path, atLeastWidth, atLeastHeight,
        {[&](int width, int height, PixelOrganization const& layout) {
             picture.emplace(layout, IntRect(0, 0, width, height));
         },
         [&](unsigned char const* row) {
             std::copy_n(row, picture->Bounds().Width() * picture->pixelStep, picture->At(0, y++));
         },
         {},
         aside});
    if (!decoded || !picture || y != picture->Bounds().Height()) return std::nullopt;
    return picture;
}
