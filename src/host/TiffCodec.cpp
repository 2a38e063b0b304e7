/*
 * Translates between TIFF files and three-channel ZkImageBuffers through libtiff, and carries
 * colour profile, Exif, XMP and other metadata along. Decoding settles the layout and its limits
 * from the header first, lets the caller's hook see the cost, and then allocates and fills the
 * pixels from strips or tiles. Encoding writes the Exif block first, then the fields, then the
 * rows, since each step fixes what the next relies on. Two smaller paths avoid pixel work: the XMP
 * length is found by walking the directory by hand, and metadata can be read alone or wrapped
 * around a single pixel.
 */
#include "host/TiffCodec.h"

#include <tiffio.h>

#include <QBuffer>
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

#include "host/DecodeRules.h"
#include "host/ExifBlock.h"
#include "host/SampleScale.h"
#include "host/TiffDeviceStream.h"
#include "platform/RegularFile.h"

namespace {

// No single strip, tile or tag of a photo needs more.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{1} << 30;

// A nonzero return tells libtiff that the message is dealt with; 0 would pass it on to the
// process-wide handler as well.
int Silence(TIFF*, void*, char const*, char const*, va_list) {
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

struct OptionsFreer {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

// Opened with handlers of its own, so libtiff neither prints nor touches
// process-wide state, and with a ceiling on what a header can make it allocate.
TiffHandle OpenTiff(QIODevice& device, char const* mode) {
    std::unique_ptr<TIFFOpenOptions, OptionsFreer> const options(TIFFOpenOptionsAlloc());
    if (!options) throw std::bad_alloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Silence, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Silence, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
    return TiffHandle(OpenTiffDevice(device, mode, options.get()));
}

// The defaults match TIFF's own for absent tags: one sample of one bit, interleaved. Width and
// height have no such default, so ReadLayout insists on finding them.
struct TiffLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t bitsPerSample = 1;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    // Bytes of one sample, in the file's decoded rows and in the pixel buffer alike.
    int channelBytes = 1;

    // Separate planes are read for the three colours; a fourth plane, such as alpha, is not read.
    int Planes() const { return planar == PLANARCONFIG_SEPARATE ? 3 : 1; }
    // Samples of one pixel within one plane.
    int Stride() const { return planar == PLANARCONFIG_SEPARATE ? 1 : samplesPerPixel; }
};

// Besides naming the colours, this can change how libtiff decodes, so it must run before any
// scanline, strip or tile size is asked for.
PhotoColours ColoursOf(TIFF* t, std::uint16_t photometric, std::uint16_t compression,
                       std::uint16_t samplesPerPixel) {
    switch (photometric) {
        case PHOTOMETRIC_YCBCR:
            if (compression != COMPRESSION_JPEG || samplesPerPixel < 3) break;
            // libtiff then converts JPEG's YCbCr to RGB itself and delivers full, interleaved
            // pixels instead of subsampled blocks. The sizes it reports change with this setting.
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            return PhotoColours::kRgb;
        case PHOTOMETRIC_RGB:
            return samplesPerPixel >= 3 ? PhotoColours::kRgb : PhotoColours::kOther;
        case PHOTOMETRIC_MINISWHITE:
        case PHOTOMETRIC_MINISBLACK:
            return PhotoColours::kGrayscale;
        case PHOTOMETRIC_SEPARATED: {
            // A separated file that names no ink set counts as CMYK; other inks, or fewer than
            // four samples, end up as kOther.
            std::uint16_t inks = INKSET_CMYK;
            TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &inks);
            if (inks == INKSET_CMYK && samplesPerPixel >= 4) return PhotoColours::kCmyk;
            break;
        }
        default:
            break;
    }
    return PhotoColours::kOther;
}

// Gathers what the readers need and throws before any pixel memory is taken if the file cannot be
// handled.
TiffLayout ReadLayout(TIFF* t) {
    TiffLayout l;
    std::uint16_t photometric = 0;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &l.width) ||
        !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &l.height)) {
        throw PropertiesUnreadable();
    }
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &l.samplesPerPixel);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &l.bitsPerSample);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    // This tag has no default. When it is absent the 0 set above remains, which is
    // PHOTOMETRIC_MINISWHITE, so the file counts as grayscale.
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    // The depth is given as bits for three channels, without alpha: 8-bit samples give 24 and
    // 16-bit samples give 48, also for a file with four samples a pixel.
    l.channelBytes = ChannelBytesFor(ColoursOf(t, photometric, compression, l.samplesPerPixel),
                                     3 * l.bitsPerSample);
    if (sampleFormat != SAMPLEFORMAT_UINT) {
        throw ImageIOException(
            QStringLiteral("Unsupported bit depth: %1 bits per pixel").arg(l.bitsPerSample));
    }
    // Width and height are so far just claims in a header, so they are checked before a buffer is
    // sized by them.
    CheckPixelBudget(l.width, l.height, l.channelBytes);
    return l;
}

template <class T>
T FromFile(T v);
template <>
std::uint8_t FromFile(std::uint8_t v) {
    return v;
}
template <>
std::uint16_t FromFile(std::uint16_t v) {
    // 16-bit samples use another scale in memory than in the file; WriteRows converts the other
    // way with InternalSampleToFile.
    return FileSampleToInternal(v);
}

// Puts count pixels of one plane, read from file samples, at (x, y).
template <class T>
void PutSamples(ZkImageBuffer& pixels, TiffLayout const& l, int plane, int x, int y, int count,
                std::uint8_t const* source) {
    // T must match channelBytes, and the buffer must hold three interleaved channels, as the
    // factor 3 below assumes.
    T* out = reinterpret_cast<T*>(pixels.PixelAddress(x, y));
    T const* in = reinterpret_cast<T const*>(source);
    // Interleaved RGBA has stride 4 and copies three channels: pixel 2 reads samples 8 to 10,
    // skips the alpha at 11 and writes 6 to 8. A separate green plane has stride 1, first 1 and
    // one channel: pixel 2 reads sample 2 and writes 7.
    int const stride = l.Stride();
    int const first = l.Planes() == 3 ? plane : 0;
    int const channels = l.Planes() == 3 ? 1 : 3;
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < channels; ++c) out[i * 3 + first + c] = FromFile(in[i * stride + c]);
    }
}

void Put(ZkImageBuffer& pixels, TiffLayout const& l, int plane, int x, int y, int count,
         std::uint8_t const* source) {
    if (l.channelBytes == 1) {
        PutSamples<std::uint8_t>(pixels, l, plane, x, y, count, source);
    } else {
        PutSamples<std::uint16_t>(pixels, l, plane, x, y, count, source);
    }
}

// A work buffer libtiff fills, checked to hold what the layout reads from it.
std::vector<std::uint8_t> WorkBuffer(std::int64_t size, std::uint64_t pixels, TiffLayout const& l) {
    // The least the reader will touch: a row of 100 pixels with four 16-bit samples needs 100 * 4
    // * 2 = 800 bytes.
    std::uint64_t const needed = pixels * l.Stride() * l.channelBytes;
    // libtiff reports 0 when its own size calculation fails. A size below what is needed would let
    // PutSamples read past the end, so both are refused along with anything over the ceiling.
    if (size <= 0 || size > kMaxSingleAllocation || static_cast<std::uint64_t>(size) < needed) {
        throw DecodeFailure();
    }
    return std::vector<std::uint8_t>(static_cast<std::size_t>(size));
}

void ReadStrips(TIFF* t, TiffLayout const& l, ZkImageBuffer& pixels) {
    std::vector<std::uint8_t> line = WorkBuffer(TIFFScanlineSize64(t), l.width, l);
    // Plane by plane and top to bottom is the order in which compressed strips can be decoded;
    // stepping back within a strip would make libtiff start it again.
    for (int plane = 0; plane < l.Planes(); ++plane) {
        for (std::uint32_t y = 0; y < l.height; ++y) {
            // One bad row rejects the photo, so a partly filled buffer is not handed out.
            if (TIFFReadScanline(t, line.data(), y, static_cast<std::uint16_t>(plane)) < 0) {
                throw DecodeFailure();
            }
            Put(pixels, l, plane, 0, static_cast<int>(y), static_cast<int>(l.width), line.data());
        }
    }
}

void ReadTiles(TIFF* t, TiffLayout const& l, ZkImageBuffer& pixels) {
    std::uint32_t tileWidth = 0;
    std::uint32_t tileLength = 0;
    TIFFGetField(t, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(t, TIFFTAG_TILELENGTH, &tileLength);
    // A zero step would keep the loops below from ever advancing.
    if (tileWidth == 0 || tileLength == 0) throw DecodeFailure();
    std::vector<std::uint8_t> tile =
        WorkBuffer(TIFFTileSize64(t), std::uint64_t{tileWidth} * tileLength, l);
    // Rows in the buffer are a full tile wide, also for tiles that hang over the photo's right
    // edge.
    std::size_t const tileRowBytes = std::size_t{tileWidth} * l.Stride() * l.channelBytes;
    for (int plane = 0; plane < l.Planes(); ++plane) {
        for (std::uint32_t ty = 0; ty < l.height; ty += tileLength) {
            for (std::uint32_t tx = 0; tx < l.width; tx += tileWidth) {
                if (TIFFReadTile(t, tile.data(), tx, ty, 0, static_cast<std::uint16_t>(plane)) <
                    0) {
                    throw DecodeFailure();
                }
                // Tiles at the right and bottom edges are padded to full size, and the padding
                // must not be written to the photo. With a width of 1000 and tiles of 256, the
                // last column starts at 768 and gives 232 pixels a row, while its rows still lie
                // 256 pixels apart.
                std::uint32_t const rows = std::min(tileLength, l.height - ty);
                std::uint32_t const count = std::min(tileWidth, l.width - tx);
                for (std::uint32_t r = 0; r < rows; ++r) {
                    Put(pixels, l, plane, static_cast<int>(tx), static_cast<int>(ty + r),
                        static_cast<int>(count), tile.data() + r * tileRowBytes);
                }
            }
        }
    }
}

std::uint32_t TiffBlockLength(TIFF* t, ttag_t tag) {
    std::uint32_t count = 0;
    void* data = nullptr;
    return TIFFGetField(t, tag, &count, &data) ? count : 0;
}

// Returns a copy of the tag's bytes, because the data belongs to libtiff and goes away with the
// handle. An absent tag gives an empty array.
QByteArray BlockOf(TIFF* t, ttag_t tag) {
    std::uint32_t count = 0;
    void* data = nullptr;
    TIFFField const* field = TIFFFieldWithTag(t, tag);
    if (!field || !TIFFGetField(t, tag, &count, &data) || !data) return QByteArray();
    // The count is in elements of the tag's type, not in bytes: 10 elements of 4 bytes make 40. A
    // type without a known width counts as 1.
    qsizetype const width = TIFFDataWidth(TIFFFieldDataType(field));
    return QByteArray(static_cast<char const*>(data), count * std::max<qsizetype>(width, 1));
}

// The counterpart of BlockOf: turns bytes back into a count of elements.
bool SetBlock(TIFF* t, ttag_t tag, QByteArray const& block) {
    TIFFField const* field = TIFFFieldWithTag(t, tag);
    qsizetype const width = field ? std::max(TIFFDataWidth(TIFFFieldDataType(field)), 1) : 1;
    // An empty block, or one that is not a whole number of elements, such as 10 bytes for a 4-byte
    // type, is left out and does not make the save fail.
    if (block.isEmpty() || block.size() % width != 0) return true;
    return TIFFSetField(t, tag, static_cast<std::uint32_t>(block.size() / width),
                        block.constData()) != 0;
}

// The length of the XMP packet that a TIFF file's first directory names,
// read through read(offset, count), which gives up to count bytes there.
template <class Read>
std::uint64_t TiffXmpLengthIn(Read const& read) {
    // 16 bytes hold the longer BigTIFF header; a classic header needs 8, so a shorter answer can
    // still do.
    QByteArray const header = read(0, 16);
    bool const little = header.startsWith("II");
    if (!little && !header.startsWith("MM")) return 0;
    // Assembles a number byte by byte in the file's order, whatever the machine's: the bytes 1, 2
    // give 513 in a little-endian file and 258 in a big-endian one. The caller must have checked
    // that the bytes are there.
    auto const number = [little](QByteArray const& bytes, qsizetype at, int width) {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i) {
            std::uint64_t const b = std::uint8_t(bytes[at + (little ? i : width - 1 - i)]);
            value |= b << (8 * i);
        }
        return value;
    };
    if (header.size() < 8) return 0;
    // 42 marks a classic TIFF and 43 a BigTIFF, which has 8-byte offsets and counts, and entries
    // of 20 bytes instead of 12.
    bool const big = number(header, 2, 2) == 43;
    if (!big && number(header, 2, 2) != 42) return 0;
    if (big && header.size() < 16) return 0;
    std::uint64_t const directory = big ? number(header, 8, 8) : number(header, 4, 4);
    int const countWidth = big ? 8 : 2;
    int const entryWidth = big ? 20 : 12;
    QByteArray const count = read(directory, std::size_t(countWidth));
    if (count.size() < countWidth) return 0;
    // A BigTIFF count has 64 bits and may claim anything; the cap keeps the table read to at most
    // 65535 * 20 = 1310700 bytes.
    std::uint64_t const entries = std::min<std::uint64_t>(number(count, 0, countWidth), 65535);
    QByteArray const table = read(directory + countWidth, std::size_t(entries) * entryWidth);
    // A table cut short by the end of the file is searched as far as it has whole entries.
    for (qsizetype e = 0; e + entryWidth <= table.size(); e += entryWidth) {
        if (number(table, e, 2) != TIFFTAG_XMLPACKET) continue;
        int const type = int(number(table, e + 2, 2));
        // The entry stores a count of elements, so the type's width turns it into bytes: 250 of
        // TIFF_LONG make 1000. Types not listed count as one byte each.
        std::uint64_t const width =
            type == TIFF_SHORT || type == TIFF_SSHORT                                           ? 2
            : type == TIFF_LONG || type == TIFF_SLONG || type == TIFF_FLOAT || type == TIFF_IFD ? 4
            : type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_DOUBLE ||
                    type >= TIFF_LONG8
                ? 8
                : 1;
        // This is the length the entry claims; the packet itself is not read, nor is the claim
        // compared with the file's size.
        return number(table, e + 4, big ? 8 : 4) * width;
    }
    return 0;
}

// The file for ExifOfTiff, its XMP packet's entry emptied where the packet
// is large: libexiv2 would parse the packet whole, in time that grows with
// the square of its properties, for nothing the Exif block takes. A
// classic TIFF's first directory only; any other file is given as it is.
QByteArray WithoutXmpForExif(QByteArray const& file, std::uint64_t xmpLength) {
    // A packet up to the limit is cheap enough to parse, so the file goes on without being copied.
    if (xmpLength <= kToolkitXmpAtMost || file.size() < 8) return file;
    bool const little = file.startsWith("II*");
    if (!little && !file.startsWith("MM\0*")) return file;
    auto const number = [&file, little](qsizetype at, int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            std::uint32_t const b = std::uint8_t(file[at + (little ? i : bytes - 1 - i)]);
            value |= b << (8 * i);
        }
        return value;
    };
    qsizetype const directory = number(4, 4);
    // The directory must lie behind the 8-byte header and have its 2-byte count inside the file;
    // otherwise the file goes on as it is.
    if (directory < 8 || directory + 2 > file.size()) return file;
    qsizetype const entries = number(directory, 2);
    for (qsizetype i = 0; i < entries; ++i) {
        // Entries of 12 bytes follow the 2-byte count: with the directory at 8, entry 3 starts at
        // 8 + 2 + 36 = 46.
        qsizetype const entry = directory + 2 + 12 * i;
        if (entry + 12 > file.size()) break;
        if (number(entry, 2) != TIFFTAG_XMLPACKET) continue;
        QByteArray emptied = file;
        // Bytes 4 to 7 of an entry are its count, and zero reads the same in either byte order.
        // Nothing is moved or removed, so the offsets in the rest of the file stay valid. The
        // write detaches the copy, and the caller's bytes do not change.
        std::fill_n(emptied.begin() + entry + 4, 4, '\0');
        return emptied;
    }
    return file;
}

// Lossless schemes are carried over to the saved file. Others, such as JPEG, would lose quality
// with every save, and SetFields writes those files uncompressed. The codec is checked too, since
// a libtiff build may lack it.
bool KeepsCompression(int compression) {
    bool const lossless = compression == COMPRESSION_NONE || compression == COMPRESSION_LZW ||
                          compression == COMPRESSION_ADOBE_DEFLATE ||
                          compression == COMPRESSION_DEFLATE || compression == COMPRESSION_PACKBITS;
    return lossless && TIFFIsCODECConfigured(static_cast<std::uint16_t>(compression));
}

// Among the kept schemes these have a predictor; libtiff does not accept the predictor tag for
// PackBits or uncompressed data.
bool TakesPredictor(int compression) {
    return compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE ||
           compression == COMPRESSION_DEFLATE;
}

PhotoProperties PropertiesOf(TIFF* t) {
    PhotoProperties p;
    p.iccProfile = BlockOf(t, TIFFTAG_ICCPROFILE);
    p.photoshopResources = BlockOf(t, TIFFTAG_PHOTOSHOP);
    p.iptc = BlockOf(t, TIFFTAG_RICHTIFFIPTC);
    std::uint16_t unit = RESUNIT_INCH;
    // A resolution needs both axes before its unit is looked up. A file that leaves out the unit
    // means inches.
    if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &p.resolution.x) &&
        TIFFGetField(t, TIFFTAG_YRESOLUTION, &p.resolution.y)) {
        TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
        p.resolution.unit = unit == RESUNIT_CENTIMETER ? PhotoResolution::kCentimetre
                            : unit == RESUNIT_INCH     ? PhotoResolution::kInch
                                                       : PhotoResolution::kNone;
    }
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t predictor = PREDICTOR_NONE;
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    if (KeepsCompression(compression)) {
        p.tiffCompression = compression;
        // Horizontal differencing is the one predictor kept; the floating-point one does not fit
        // the integer samples written here.
        if (TakesPredictor(compression) && TIFFGetField(t, TIFFTAG_PREDICTOR, &predictor) &&
            predictor == PREDICTOR_HORIZONTAL) {
            p.tiffPredictor = predictor;
        }
    }
    return p;
}

std::uint16_t ResolutionUnit(PhotoResolution::Unit unit) {
    if (unit == PhotoResolution::kInch) return RESUNIT_INCH;
    return unit == PhotoResolution::kCentimetre ? RESUNIT_CENTIMETER : RESUNIT_NONE;
}

// The camera's text tags and the links to its Exif and GPS directories.
bool SetExifLinks(TIFF* t, ExifLinks const& links) {
    bool ok = true;
    // After the first failure the remaining texts are skipped and false is returned.
    for (auto const& [tag, text] : links.cameraTexts) {
        ok = ok && TIFFSetField(t, tag, text.constData());
    }
    if (ok && links.exifDirectory) {
        // TIFFSetField takes variable arguments and reads 64 bits for a directory offset, so the
        // value must be widened explicitly. An offset of 0 means that there is no such directory.
        ok = TIFFSetField(t, TIFFTAG_EXIFIFD, std::uint64_t{links.exifDirectory});
    }
    if (ok && links.gpsDirectory) {
        ok = TIFFSetField(t, TIFFTAG_GPSIFD, std::uint64_t{links.gpsDirectory});
    }
    return ok;
}

// The fields must all be set before the first row, because libtiff fixes the file's layout when
// writing begins.
bool SetFields(TIFF* t, ZkImageBuffer const& pixels, PhotoProperties const& p,
               std::string const& xmpPacket, int orientation) {
    int const compression =
        KeepsCompression(p.tiffCompression) ? p.tiffCompression : COMPRESSION_NONE;
    // The chain runs left to right and its order matters: TIFFDefaultStripSize works from the
    // width, depth, samples and planar setting made before it. The casts give each variable
    // argument the type libtiff reads.
    bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(pixels.bounds.Width())) &&
              TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(pixels.bounds.Height())) &&
              TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, std::uint16_t(8 * pixels.channelBytes)) &&
              TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(3)) &&
              TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(t, TIFFTAG_COMPRESSION, std::uint16_t(compression)) &&
              TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    // Comes after the compression, because it is the codec that makes the predictor tag known to
    // libtiff.
    if (ok && TakesPredictor(compression) && p.tiffPredictor == PREDICTOR_HORIZONTAL) {
        ok = TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
    // Valid orientations run from 1 to 8; any other value, such as 0 for unknown, leaves the tag
    // out.
    if (ok && orientation >= ORIENTATION_TOPLEFT && orientation <= ORIENTATION_LEFTBOT) {
        ok = TIFFSetField(t, TIFFTAG_ORIENTATION, std::uint16_t(orientation));
    }
    if (ok && p.resolution.IsKnown()) {
        ok = TIFFSetField(t, TIFFTAG_XRESOLUTION, double(p.resolution.x)) &&
             TIFFSetField(t, TIFFTAG_YRESOLUTION, double(p.resolution.y)) &&
             TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, ResolutionUnit(p.resolution.unit));
    }
    return ok && SetBlock(t, TIFFTAG_ICCPROFILE, p.iccProfile) &&
           SetBlock(t, TIFFTAG_XMLPACKET, QByteArray::fromStdString(xmpPacket)) &&
           SetBlock(t, TIFFTAG_PHOTOSHOP, p.photoshopResources) &&
           SetBlock(t, TIFFTAG_RICHTIFFIPTC, p.iptc);
}

// Rows go through a copy: libtiff's predictors change the rows they are given.
bool WriteRows(TIFF* t, ZkImageBuffer const& pixels) {
    // Three samples a pixel, matching the SAMPLESPERPIXEL that SetFields writes. The copied row is
    // packed, without the buffer's row padding.
    std::size_t const samples = std::size_t(pixels.bounds.Width()) * 3;
    std::vector<std::uint8_t> row(samples * pixels.channelBytes);
    for (int y = 0; y < pixels.bounds.Height(); ++y) {
        // The buffer's bounds need not start at 0, 0, whereas rows in the file are counted from 0.
        std::uint8_t const* in = pixels.PixelAddress(pixels.bounds.left, pixels.bounds.top + y);
        if (pixels.channelBytes == 1) {
            std::copy(in, in + samples, row.begin());
        } else {
            auto const* from = reinterpret_cast<std::uint16_t const*>(in);
            auto* to = reinterpret_cast<std::uint16_t*>(row.data());
            for (std::size_t i = 0; i < samples; ++i) to[i] = InternalSampleToFile(from[i]);
        }
        if (TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0) < 0) return false;
    }
    return true;
}

}  // namespace

DecodedPhoto DecodeTiff(QByteArray const& file, BeforeDecoding const& before) {
    // Declared before the handle so that it is destroyed after it: closing the handle may still
    // use the device.
    QBuffer device;
    device.setData(file);
    device.open(QIODevice::ReadOnly);
    TiffHandle const t = OpenTiff(device, "r");
    if (!t) throw PropertiesUnreadable();
    TiffLayout const layout = ReadLayout(t.get());
    // The hook runs once the layout is accepted and before the pixel buffer exists, so an
    // exception thrown from it costs no large allocation.
    if (before) {
        // The rows or tile it reads into, and a strip or tile as stored.
        std::int64_t const work = TIFFIsTiled(t.get())
                                      ? 2 * TIFFTileSize64(t.get())
                                      : TIFFScanlineSize64(t.get()) + TIFFStripSize64(t.get());
        // The estimate rests on sizes the header claims, so it is held between 0 and twice the
        // single allocation ceiling, which is 2 GiB.
        before({layout.width, layout.height, layout.channelBytes,
                std::size_t(std::clamp<std::int64_t>(work, 0, 2 * kMaxSingleAllocation))});
    }
    DecodedPhoto photo;
    // The buffer has three channels whatever the file holds; PutSamples drops any further samples.
    photo.pixels = std::make_shared<ZkImageBuffer>(
        IntRect(0, 0, static_cast<int>(layout.width), static_cast<int>(layout.height)),
        layout.channelBytes, 3);
    if (TIFFIsTiled(t.get())) {
        ReadTiles(t.get(), layout, *photo.pixels);
    } else {
        ReadStrips(t.get(), layout, *photo.pixels);
    }
    // Metadata comes last, so a photo whose pixels cannot be decoded fails before its Exif block
    // is parsed.
    photo.properties = PropertiesOf(t.get());
    photo.properties.exif =
        ExifOfTiff(WithoutXmpForExif(file, TiffBlockLength(t.get(), TIFFTAG_XMLPACKET)));
    return photo;
}

void EncodeTiff(QIODevice& device, ZkImageBuffer const& pixels, PhotoProperties const& properties,
                std::string const& xmpPacket, int orientation) {
    auto const fail = [] {
        return ImageIOException(ImageIOException::kUnableToWrite,
                                QStringLiteral("Unable to encode the image."));
    };
    // The copy starts with the Exif block as it is, so that every offset in
    // it, maker notes included, still points where it did; the image and its
    // directory follow, and the copy's header takes the block's byte order.
    ExifLinks const links = LinksOf(properties.exif);
    // Without either link nothing would point into the block, so it is not written. With one, the
    // device must stand at its beginning, because the block's offsets count from the start of the
    // file.
    bool const leadingExif = links.exifDirectory || links.gpsDirectory;
    if (leadingExif && device.write(properties.exif) != properties.exif.size()) throw fail();
    // In libtiff's modes the b means big-endian, not binary, and l means little-endian. The order
    // must match the Exif block's, as one header speaks for both.
    TiffHandle const t = OpenTiff(device, IsBigEndianExif(properties.exif) ? "wb" : "wl");
    if (!t) {
        throw ImageIOException(ImageIOException::kUnableToWrite,
                               QStringLiteral("Unable to create image destination."));
    }
    // Flushing here writes the directory while an error can still be reported; closing the handle
    // returns no result.
    if (!SetFields(t.get(), pixels, properties, xmpPacket, orientation) ||
        !SetExifLinks(t.get(), links) || !WriteRows(t.get(), pixels) || !TIFFFlush(t.get())) {
        throw fail();
    }
}

std::uint64_t TiffXmpLength(QByteArray const& file) {
    return TiffXmpLengthIn([&file](std::uint64_t offset, std::size_t count) {
        // Offsets come from the file and may be huge, so they are compared as unsigned before
        // being narrowed. One past the end gives no bytes, which the parser takes as a missing
        // directory.
        return offset < std::uint64_t(file.size()) ? file.mid(qsizetype(offset), qsizetype(count))
                                                   : QByteArray();
    });
}

// Finds the length with three short reads, for the header, the entry count and the table, so a
// large file need not be loaded.
std::uint64_t TiffXmpLength(platform::RegularFile const& file) {
    return TiffXmpLengthIn([&file](std::uint64_t offset, std::size_t count) {
        QByteArray bytes(qsizetype(count), Qt::Uninitialized);
        qint64 const got = file.ReadAt(qint64(offset), bytes.data(), qint64(count));
        // Cut to what was really read, so the parser never sees uninitialized bytes; a failed read
        // gives an empty array.
        bytes.truncate(qsizetype(std::max<qint64>(got, 0)));
        return bytes;
    });
}

// Decodes no pixels and skips ReadLayout, so a file whose pixel format DecodeTiff would refuse can
// still give its metadata. A file that libtiff cannot open gives nullopt.
std::optional<TiffMetadata> ReadTiffMetadata(QByteArray const& file) {
    QBuffer device;
    device.setData(file);
    device.open(QIODevice::ReadOnly);
    TiffHandle const t = OpenTiff(device, "r");
    if (!t) return std::nullopt;
    TiffMetadata metadata;
    metadata.properties = PropertiesOf(t.get());
    metadata.properties.exif =
        ExifOfTiff(WithoutXmpForExif(file, TiffBlockLength(t.get(), TIFFTAG_XMLPACKET)));
    metadata.xmp = BlockOf(t.get(), TIFFTAG_XMLPACKET).toStdString();
    std::uint16_t orientation = 0;
    // A file without the tag leaves the default orientation in place.
    if (TIFFGetField(t.get(), TIFFTAG_ORIENTATION, &orientation))
        metadata.orientation = orientation;
    return metadata;
}

// Wraps metadata in a TIFF of one black pixel, since a TIFF needs an image to be complete. The
// packet written is the xmp argument, not metadata.xmp. A failed encoding gives an empty array.
QByteArray TiffOfMetadata(TiffMetadata const& metadata, std::string const& xmp) {
    ZkImageBuffer pixel(IntRect(0, 0, 1, 1), 1, 3);
    std::memset(pixel.data, 0, std::size_t(pixel.rowBytes));
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    try {
        EncodeTiff(device, pixel, metadata.properties, xmp, metadata.orientation);
    } catch (ImageIOException const&) {
        return QByteArray();
    }
    // EncodeTiff has closed its handle by now, so the buffer holds the finished file.
    return device.data();
}
