/*
 * Makes JPEG and TIFF files from a spec and reads pixels, tags, XMP and quantization tables back
 * out, so that a test can compare the two. Unless a TIFF spec brings its own samples, a pixel
 * depends only on its position and component, and the expected value can be worked out without
 * keeping the picture. MakeJpeg compresses in memory, while MakeTiff goes through a short-lived
 * file under HOME that it loads with ReadFile and then deletes. The two writers of long XMP take a
 * finished small file and add a packet that is mostly a hole. Builders report failure with
 * std::runtime_error, while several readers return an empty value.
 */
#include "host/PhotoFiles.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>
#include <lcms2.h>
#include <tiffio.h>

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>
#include <stdexcept>

namespace velmo::test {

// Indexed by the quadrant number from JpegSample: top left, top right, bottom left, bottom right.
std::uint8_t const kQuadrantColors[4][3] = {
    {220, 30, 30}, {30, 200, 40}, {40, 50, 210}, {230, 220, 40}};

// Any non-negative position gives 0 to 255, and the factor 257 repeats that byte in both halves of
// a 16-bit sample, so 255 becomes 65535. At x 1, y 2, c 0 the sum is 37 + 202 + 13 = 252, or 64764
// in 16 bits.
std::uint16_t PatternSample(int x, int y, int c, bool sixteen) {
    int const v = (x * 37 + y * 101 + c * 71 + 13) % 256;
    return static_cast<std::uint16_t>(sixteen ? v * 257 : v);
}

namespace {

// libjpeg requires that error_exit does not return, and its default handler ends the process.
// Throwing lets a test fail by itself.
void Fail(j_common_ptr) {
    throw std::runtime_error("libjpeg failed while making a test file");
}

// The length is given because the signature includes its closing NUL, which a plain C string
// conversion would drop.
QByteArray const kExtensionSignature("http://ns.adobe.com/xmp/extension/\0", 35);
// Of the most a marker holds: its body's 65533 bytes less the chunk's header.
constexpr std::uint32_t kChunk = 65533 - 35 - 32 - 8;

QByteArray BigEndian(std::uint32_t value) {
    char b[4];
    qToBigEndian(value, b);
    return QByteArray(b, 4);
}

// The header of one extension marker's body, its chunk to follow.
QByteArray ChunkHeader(std::string const& guid, std::uint32_t length, std::uint32_t offset) {
    return kExtensionSignature + QByteArray::fromStdString(guid) + BigEndian(length) +
           BigEndian(offset);
}

// Cuts the text into chunks that each carry the digest and length of the whole and their own
// offset, which is what a reader needs to join them. A text of 100000 bytes gives offsets 0 and
// 65458, the second chunk holding 34542 bytes. An empty text gives no markers.
std::vector<QByteArray> ExtensionMarkers(std::string const& extended) {
    std::vector<QByteArray> markers;
    std::string const guid = XmpGuid(extended);
    for (std::size_t at = 0; at < extended.size(); at += kChunk) {
        markers.push_back(ChunkHeader(guid, std::uint32_t(extended.size()), std::uint32_t(at)) +
                          QByteArray::fromStdString(extended.substr(at, kChunk)));
    }
    return markers;
}

// In quadrant mode an odd size leaves the extra column or row to the right or bottom half: with
// width 5, columns 0 and 1 are left. A fourth component repeats the first one's value.
std::uint8_t JpegSample(JpegSpec const& spec, int x, int y, int c) {
    if (!spec.quadrants) return static_cast<std::uint8_t>(PatternSample(x, y, c, false));
    int const q = (y < spec.height / 2 ? 0 : 2) + (x < spec.width / 2 ? 0 : 1);
    return kQuadrantColors[q][c % 3];
}

// Writes numbers in the chosen byte order into a buffer it only refers to. The buffer must outlive
// the writer and already be long enough, as nothing here makes it grow.
struct ExifWriter {
    QByteArray& b;
    bool big;

    // Byte i takes its shift from the end that the byte order puts first: 0x0112 in two bytes
    // becomes 01 12 in big-endian order and 12 01 in little-endian.
    void Put(int at, std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            b[at + i] = char((v >> (8 * (big ? size - 1 - i : i))) & 0xff);
    }
    // A short or an ASCII pair of characters sits at the start of the value field.
    void Entry(int at, int tag, int type, std::uint32_t count, std::uint32_t value) {
        Put(at, tag, 2);
        Put(at + 2, type, 2);
        Put(at + 4, count, 4);
        if (type == 3) {
            Put(at + 8, value, 2);
        } else if (type == 2 && count <= 4) {
            // Only the first character is written. The terminating NUL has to be in the buffer
            // already, as it is in the zero-filled block of ExifBlock.
            b[at + 8] = char(value);
        } else {
            Put(at + 8, value, 4);
        }
    }
};

// The DC of all components first, then every AC coefficient of every
// component alone, its high bits before its lowest bit.
std::vector<jpeg_scan_info> ScanPerCoefficient(int components) {
    // Three components give 1 + 3 * 63 * 2 = 379 scans.
    std::vector<jpeg_scan_info> scans;
    // The zeros left in Ss, Se, Ah and Al make this a DC scan at full precision.
    jpeg_scan_info dc{};
    dc.comps_in_scan = components;
    for (int c = 0; c < components; ++c) dc.component_index[c] = c;
    scans.push_back(dc);
    for (int c = 0; c < components; ++c) {
        for (int k = 1; k < DCTSIZE2; ++k) {
            for (int high : {0, 1}) {
                jpeg_scan_info scan{};
                // A progressive AC scan may hold one component only, so components cannot share
                // these scans as they share the DC one.
                scan.comps_in_scan = 1;
                scan.component_index[0] = c;
                scan.Ss = scan.Se = k;
                // The first pass has Ah 0 and Al 1 and sends all but the lowest bit. The second
                // has Ah 1 and Al 0 and refines by that bit, so it must come after the first.
                scan.Ah = high;
                scan.Al = 1 - high;
                scans.push_back(scan);
            }
        }
    }
    return scans;
}

}  // namespace

QByteArray MakeJpeg(JpegSpec const& spec) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = Fail;
    // jpeg_mem_dest allocates the output itself. The pointer and size are final only after
    // jpeg_finish_compress, and the buffer is then ours to free.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = spec.width;
    info.image_height = spec.height;
    info.input_components = spec.components;
    info.in_color_space = spec.components == 1   ? JCS_GRAYSCALE
                          : spec.components == 4 ? JCS_CMYK
                                                 : JCS_RGB;
    // Derives its settings from in_color_space, so that must be set first. It also resets the
    // colour space, quality and scans, so the choices below must come after it.
    jpeg_set_defaults(&info);
    // By default CMYK input is stored as CMYK. YCCK has to be asked for and needs four components.
    if (spec.ycck) jpeg_set_colorspace(&info, JCS_YCCK);
    jpeg_set_quality(&info, 95, TRUE);
    if (spec.progressive) jpeg_simple_progression(&info);
    // Must live until compression ends, since info keeps only a pointer into it. When not empty,
    // it takes the place of the script from jpeg_simple_progression.
    std::vector<jpeg_scan_info> const scans = spec.scanPerCoefficient
                                                  ? ScanPerCoefficient(spec.components)
                                                  : std::vector<jpeg_scan_info>();
    if (!scans.empty()) {
        info.scan_info = scans.data();
        info.num_scans = static_cast<int>(scans.size());
    }
    // Has to be set before jpeg_start_compress, which writes the JFIF header that carries the
    // density. Unit 1 means dots per inch.
    if (spec.dotsPerInch > 0) {
        info.density_unit = 1;
        info.X_density = info.Y_density = static_cast<UINT16>(spec.dotsPerInch);
    }
    jpeg_start_compress(&info, TRUE);
    // Usable only between jpeg_start_compress and the first scanline, the one stretch where
    // libjpeg accepts extra markers. They land in the file in the order of the calls below.
    auto marker = [&info](int code, QByteArray const& body) {
        jpeg_write_marker(&info, code, reinterpret_cast<JOCTET const*>(body.constData()),
                          static_cast<unsigned>(body.size()));
    };
    if (!spec.exif.isEmpty()) marker(JPEG_APP0 + 1, QByteArray("Exif\0\0", 6) + spec.exif);
    if (!spec.xmp.empty()) {
        marker(JPEG_APP0 + 1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) +
                                  QByteArray::fromStdString(spec.xmp));
    }
    for (QByteArray const& chunk : ExtensionMarkers(spec.extendedXmp)) marker(JPEG_APP0 + 1, chunk);
    if (!spec.photoshopResources.isEmpty()) {
        marker(JPEG_APP0 + 13, QByteArray("Photoshop 3.0\0", 14) + spec.photoshopResources);
    }
    if (!spec.icc.isEmpty()) {
        // A profile can be larger than one marker, and this call splits it over as many as it
        // needs.
        jpeg_write_icc_profile(&info, reinterpret_cast<JOCTET const*>(spec.icc.constData()),
                               static_cast<unsigned>(spec.icc.size()));
    }
    std::vector<JSAMPLE> row(static_cast<std::size_t>(spec.width) * spec.components);
    for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) {
            for (int c = 0; c < spec.components; ++c) {
                row[x * spec.components + c] = JpegSample(spec, x, y, c);
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copies the bytes, so the buffer can be freed before returning.
    QByteArray const file(reinterpret_cast<char const*>(out), static_cast<qsizetype>(size));
    std::free(out);
    return file;
}

// Changes the size the frame header claims and leaves the coded data as it was. The JPEG must be
// baseline, with its frame marker the first FF C0 pair in the file. After the marker come two
// bytes of length and one of precision, so the height starts at 5 and the width at 7, both
// big-endian: a height of 300 is stored as 01 2c.
QByteArray WithJpegSize(QByteArray file, int width, int height) {
    qsizetype const frame = file.indexOf("\xff\xc0");
    file[frame + 5] = char(height >> 8);
    file[frame + 6] = char(height & 0xff);
    file[frame + 7] = char(width >> 8);
    file[frame + 8] = char(width & 0xff);
    return file;
}

QByteArray MakeTiff(TiffSpec const& spec) {
    // The spec's address in the name keeps files for two specs alive at the same time apart.
    QString const path = QStringLiteral("%1/velmo-test-%2.tif")
                             .arg(QString::fromLocal8Bit(qgetenv("HOME")))
                             .arg(reinterpret_cast<quintptr>(&spec));
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t) throw std::runtime_error("libtiff cannot make a test file");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, spec.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, spec.height);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spec.samplesPerPixel);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, spec.bitsPerSample);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, spec.photometric);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, spec.sampleFormat);
    TIFFSetField(t, TIFFTAG_COMPRESSION, spec.compression);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG,
                 spec.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    if (spec.samplesPerPixel == 4) {
        std::uint16_t const extra = EXTRASAMPLE_UNASSALPHA;
        // Marks the fourth sample of an RGB picture as alpha. In other four-sample pictures, such
        // as CMYK, it is a colour and gets no such mark.
        if (spec.photometric == PHOTOMETRIC_RGB) TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (spec.photometric == PHOTOMETRIC_PALETTE) {
        // libtiff takes the length of the three maps from the bits per sample, which must
        // therefore be set already. All entries are black, so only the indices tell pixels apart.
        std::vector<std::uint16_t> map(std::size_t{1} << spec.bitsPerSample, 0);
        TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    if (spec.orientation) TIFFSetField(t, TIFFTAG_ORIENTATION, spec.orientation);
    if (!spec.icc.isEmpty()) {
        TIFFSetField(t, TIFFTAG_ICCPROFILE, std::uint32_t(spec.icc.size()), spec.icc.constData());
    }
    if (!spec.xmp.empty()) {
        TIFFSetField(t, TIFFTAG_XMLPACKET, std::uint32_t(spec.xmp.size()), spec.xmp.data());
    }
    if (!spec.iptc.isEmpty()) {
        // The count is in units of the type libtiff gives this tag, not in bytes. With a width of
        // 4, a block of 10 bytes has a count of 2 and its last two bytes are left out, so pad the
        // block to whole units.
        int const width =
            TIFFDataWidth(TIFFFieldDataType(TIFFFieldWithTag(t, TIFFTAG_RICHTIFFIPTC)));
        TIFFSetField(t, TIFFTAG_RICHTIFFIPTC, std::uint32_t(spec.iptc.size() / width),
                     spec.iptc.constData());
    }
    if (spec.dotsPerCentimetre > 0) {
        TIFFSetField(t, TIFFTAG_XRESOLUTION, double(spec.dotsPerCentimetre));
        // Half the horizontal value, so a reader that mixes up the axes gets a different number.
        TIFFSetField(t, TIFFTAG_YRESOLUTION, double(spec.dotsPerCentimetre) / 2);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
    }
    int const spp = spec.samplesPerPixel;
    int const bytes = spec.bitsPerSample / 8;
    // Samples from the spec are interleaved by pixel even when the file has separate planes, and
    // there must be width * height * spp of them. With width 4 and three samples, x 2, y 1, c 1 is
    // at (4 + 2) * 3 + 1 = 19.
    auto sample = [&spec, spp](int x, int y, int c) -> std::uint32_t {
        if (!spec.samples.empty()) return spec.samples[(y * spec.width + x) * spp + c];
        return PatternSample(x, y, c, spec.bitsPerSample == 16);
    };
    // The position counts samples, not bytes. Four-byte samples are floats, with 255 stored as
    // 1.0.
    auto put = [bytes](std::vector<std::uint8_t>& buf, std::size_t at, std::uint32_t v) {
        if (bytes == 1) buf[at] = static_cast<std::uint8_t>(v);
        if (bytes == 2)
            reinterpret_cast<std::uint16_t*>(buf.data())[at] = static_cast<std::uint16_t>(v);
        if (bytes == 4) reinterpret_cast<float*>(buf.data())[at] = v / 255.0f;
    };
    // Separate planes mean one pass per component with one sample per pixel. Otherwise a single
    // pass holds all the samples of each pixel.
    int const planes = spec.separatePlanes ? spp : 1;
    int const perPixel = spec.separatePlanes ? 1 : spp;
    if (spec.tiled) {
        // TIFF requires tile sides to be multiples of 16.
        int const tile = 16;
        TIFFSetField(t, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(t, TIFFTAG_TILELENGTH, tile);
        std::vector<std::uint8_t> buf(std::size_t(tile) * tile * perPixel * bytes);
        for (int p = 0; p < planes; ++p) {
            for (int ty = 0; ty < spec.height; ty += tile) {
                for (int tx = 0; tx < spec.width; tx += tile) {
                    // The buffer is reused, and tiles at the right and bottom edges are filled
                    // only in part. Without this they would keep pixels of the previous tile. In a
                    // picture 20 wide, the second tile has 4 real columns and 12 of zeros.
                    std::fill(buf.begin(), buf.end(), 0);
                    for (int y = ty; y < std::min(ty + tile, spec.height); ++y) {
                        for (int x = tx; x < std::min(tx + tile, spec.width); ++x) {
                            for (int c = 0; c < perPixel; ++c) {
                                put(buf, ((y - ty) * tile + (x - tx)) * perPixel + c,
                                    sample(x, y, spec.separatePlanes ? p : c));
                            }
                        }
                    }
                    TIFFWriteTile(t, buf.data(), tx, ty, 0, static_cast<std::uint16_t>(p));
                }
            }
        }
    } else {
        // With one row in each strip, every scanline is a strip of its own.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
        std::vector<std::uint8_t> buf(std::size_t(spec.width) * perPixel * bytes);
        for (int p = 0; p < planes; ++p) {
            for (int y = 0; y < spec.height; ++y) {
                for (int x = 0; x < spec.width; ++x) {
                    for (int c = 0; c < perPixel; ++c) {
                        put(buf, x * perPixel + c, sample(x, y, spec.separatePlanes ? p : c));
                    }
                }
                TIFFWriteScanline(t, buf.data(), y, static_cast<std::uint16_t>(p));
            }
        }
    }
    // Closing writes the directory, so the file is complete only after this and must not be read
    // earlier.
    TIFFClose(t);
    QByteArray const file = ReadFile(path);
    QFile::remove(path);
    return file;
}

// Builds an 80-byte block in TIFF layout. Offsets count from its first byte, so they stay right
// behind the Exif signature that MakeJpeg adds. The zero fill also supplies the end marks of both
// directories, meaning that no other follows.
QByteArray ExifBlock(int orientation, bool bigEndian) {
    // Header, IFD0 at 8 with three entries, the make, then the GPS IFD.
    QByteArray b(8 + 2 + 3 * 12 + 4 + 12 + 2 + 12 + 4, '\0');
    b.replace(0, 4, bigEndian ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4));
    ExifWriter w{b, bigEndian};
    w.Put(4, 8, 4);
    w.Put(8, 3, 2);
    // Comes to 50, right after the first directory, which puts the GPS directory at 62.
    int const makeAt = 8 + 2 + 3 * 12 + 4;
    int const gpsAt = makeAt + 12;
    // Twelve characters do not fit in the four-byte value field, so it holds their offset. Entries
    // must stay in ascending order of tag.
    w.Entry(10, 0x010f, 2, 12, makeAt);
    w.Entry(22, 0x0112, 3, 1, static_cast<std::uint32_t>(orientation));
    w.Entry(34, 0x8825, 4, 1, gpsAt);
    b.replace(makeAt, 12, QByteArray("VelmoCamera\0", 12));
    w.Put(gpsAt, 1, 2);
    w.Entry(gpsAt + 2, 0x0001, 2, 2, 'N');
    return b;
}

// Replaces an existing file, and treats a partial write as a failure too.
void WriteFile(QString const& path, QByteArray const& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write a test file");
    }
}

// The MD5 digest as 32 upper-case hex digits, the length kChunk reserves for it. A main packet
// must name the same string for its extension to be found.
std::string XmpGuid(std::string const& extended) {
    return QCryptographicHash::hash(QByteArray::fromStdString(extended), QCryptographicHash::Md5)
        .toHex()
        .toUpper()
        .toStdString();
}

// Puts the markers between the JPEG's first two bytes, its start marker, and the rest. The result
// counts the marker bodies, without the four bytes of marker code and length before each. An
// extension of 100000 bytes adds two headers of 75 bytes, so 100150 on top of the main packet.
std::uint64_t WriteJpegWithLongXmp(QString const& path, std::uint32_t extended) {
    // A fixed name in place of a digest. What matters here is that the main packet and all chunks
    // use the same 32 characters.
    std::string const guid(32, 'A');
    QByteArray const main =
        QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) +
        QByteArray::fromStdString(
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
            "rdf:about=\"\" xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" "
            "xmpNote:HasExtendedXMP=\"" +
            guid + "\"/></rdf:RDF></x:xmpmeta>");
    QByteArray const jpeg = MakeJpeg(JpegSpec());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write a test file");
    auto const marker = [&file](QByteArray const& body, qint64 unwritten) {
        file.write(QByteArray("\xff\xe1", 2) +
                   BigEndian(std::uint32_t(body.size() + unwritten + 2)).right(2) + body);
        // Skipped, the chunk's bytes are a hole that reads as zeros.
        file.seek(file.pos() + unwritten);
    };
    file.write(jpeg.left(2));
    marker(main, 0);
    std::uint64_t bytes = std::uint64_t(main.size());
    for (std::uint32_t at = 0; at < extended; at += kChunk) {
        QByteArray const header = ChunkHeader(guid, extended, at);
        std::uint32_t const chunk = std::min(kChunk, extended - at);
        marker(header, chunk);
        bytes += std::uint64_t(header.size()) + chunk;
    }
    // Writing after the last hole is also what makes the file long enough to contain it.
    file.write(jpeg.mid(2));
    return bytes;
}

std::uint64_t WriteTiffWithLongXmp(QString const& path, std::uint32_t packet) {
    TiffSpec spec;
    // A short packet makes libtiff create the directory entry that is altered below.
    spec.xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    QByteArray tiff = MakeTiff(spec);
    // The packet's entry in the first directory points past the end, at as
    // many bytes as it claims.
    auto const u32 = [&tiff](qsizetype at) {
        return qFromLittleEndian<std::uint32_t>(tiff.constData() + at);
    };
    qsizetype const directory = u32(4);
    int const entries = qFromLittleEndian<std::uint16_t>(tiff.constData() + directory);
    // Rounds down to a multiple of four yet stays past the end: a size of 1001 gives 1017, then
    // 1016.
    std::uint32_t const at = std::uint32_t(tiff.size() + 16) & ~3u;
    for (int i = 0; i < entries; ++i) {
        qsizetype const e = directory + 2 + i * 12;
        if (qFromLittleEndian<std::uint16_t>(tiff.constData() + e) != TIFFTAG_XMLPACKET) continue;
        // An entry is two bytes of tag, two of type, four of count and four of value. The value is
        // an offset only when the data exceeds four bytes, so the packet must be longer than that.
        qToLittleEndian(packet, tiff.data() + e + 4);
        qToLittleEndian(at, tiff.data() + e + 8);
    }
    WriteFile(path, tiff);
    QFile file(path);
    // Extends the file to the end of the claimed packet without writing its bytes.
    if (!file.resize(qint64(at) + packet)) throw std::runtime_error("cannot write a test file");
    return packet;
}

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray ReadFile(QString const& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the samples row by row, interleaved by pixel and not scaled between depths. The file
// must be in strips with contiguous samples of 8 or 16 bits. One that cannot be opened gives an
// empty list.
std::vector<std::uint16_t> TiffSamples(QString const& path) {
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t) return {};
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 8, spp = 3;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    std::vector<std::uint8_t> line(TIFFScanlineSize(t));
    std::vector<std::uint16_t> samples;
    for (std::uint32_t y = 0; y < height; ++y) {
        TIFFReadScanline(t, line.data(), y, 0);
        for (std::size_t i = 0; i < std::size_t(width) * spp; ++i) {
            samples.push_back(bits == 16 ? reinterpret_cast<std::uint16_t*>(line.data())[i]
                                         : line[i]);
        }
    }
    TIFFClose(t);
    return samples;
}

// Returns -1 if the file cannot be opened and 0 if the tag is absent. TIFFGetFieldDefaulted would
// report 1 in the latter case and hide the difference.
int TiffOrientation(QString const& path) {
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t) return -1;
    std::uint16_t orientation = 0;
    TIFFGetField(t, TIFFTAG_ORIENTATION, &orientation);
    TIFFClose(t);
    return orientation;
}

std::string TiffMake(QString const& path) {
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    char* make = nullptr;
    std::string text;
    // The string belongs to the TIFF handle, so it must be copied before TIFFClose.
    if (t && TIFFGetField(t, TIFFTAG_MAKE, &make)) text = make;
    if (t) TIFFClose(t);
    return text;
}

std::string TiffGpsLatitudeRef(QString const& path) {
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    toff_t gps = 0;
    char* ref = nullptr;
    std::string text;
    // The order matters: the offset comes from the main directory, and reading the GPS directory
    // makes it the current one, where the latitude tag can be looked up. A failure at any step
    // leaves the text empty.
    if (t && TIFFGetField(t, TIFFTAG_GPSIFD, &gps) && TIFFReadGPSDirectory(t, gps) &&
        TIFFGetField(t, GPSTAG_LATITUDEREF, &ref)) {
        text = ref;
    }
    if (t) TIFFClose(t);
    return text;
}

// Returns the 64 divisors in slot 0, the one libjpeg's defaults use for luminance. Comparing them
// with LuminanceTableAtQuality shows which quality a file was written with. A broken header throws
// through Fail.
std::vector<unsigned> LuminanceTable(QByteArray const& jpeg) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = Fail;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<unsigned char const*>(jpeg.constData()), jpeg.size());
    jpeg_read_header(&info, TRUE);
    // The table lives in libjpeg's memory, so it is copied before the destroy call releases it.
    std::vector<unsigned> table(info.quant_tbl_ptrs[0]->quantval,
                                info.quant_tbl_ptrs[0]->quantval + DCTSIZE2);
    jpeg_destroy_decompress(&info);
    return table;
}

// Needs no picture, as jpeg_set_quality fills the tables at once. TRUE limits the divisors to 255,
// as MakeJpeg does too, so both give equal tables for equal quality.
std::vector<unsigned> LuminanceTableAtQuality(int quality) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    info.in_color_space = JCS_RGB;
    info.input_components = 3;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    std::vector<unsigned> table(info.quant_tbl_ptrs[0]->quantval,
                                info.quant_tbl_ptrs[0]->quantval + DCTSIZE2);
    jpeg_destroy_compress(&info);
    return table;
}

QByteArray WideGamutProfile(int intent) {
    cmsCIExyY const white = {0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE const primaries = {
        {0.7347, 0.2653, 1.0}, {0.1152, 0.8264, 1.0}, {0.1566, 0.0177, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsSetHeaderRenderingIntent(profile, static_cast<cmsUInt32Number>(intent));
    cmsUInt32Number size = 0;
    // With no buffer, the call only reports the size needed. The second call then fills a buffer
    // of that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    // The three channels share this one curve, so it is freed once.
    cmsFreeToneCurve(gamma);
    return bytes;
}

// Returns the main packet without its signature. A file without the JPEG start marker is taken for
// a TIFF. Extension markers have another signature and are not included.
std::string EmbeddedXmp(QString const& path) {
    QByteArray const file = ReadFile(path);
    if (!file.startsWith("\xff\xd8")) {
        TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
        std::uint32_t count = 0;
        char* data = nullptr;
        std::string packet;
        // The packet need not end in a NUL, so its length comes from the count.
        if (t && TIFFGetField(t, TIFFTAG_XMLPACKET, &count, &data)) packet.assign(data, count);
        if (t) TIFFClose(t);
        return packet;
    }
    QByteArray const signature("http://ns.adobe.com/xap/1.0/\0", 29);
    qsizetype const at = file.indexOf(signature);
    // Covers a missing signature, which gives -1, and one with no room for a marker code and
    // length before it.
    if (at < 4) return std::string();
    int const length = std::uint8_t(file[at - 2]) << 8 | std::uint8_t(file[at - 1]);
    // The stored length includes its own two bytes and the signature: for a packet of 100 bytes it
    // is 131, and 131 - 2 - 29 = 100.
    return file.mid(at + signature.size(), length - 2 - signature.size()).toStdString();
}

std::string XmpText(std::string const& packet, char const* ns, char const* name) {
    return ParsedXmp(packet).Text(ns, name);
}

// The comma makes sure that xmp_init runs before the packet is parsed. The handle may be null
// afterwards, which the destructor and Text both allow for.
ParsedXmp::ParsedXmp(std::string const& packet)
    : xmp((xmp_init(), xmp_new(packet.data(), packet.size()))) {}

ParsedXmp::~ParsedXmp() {
    if (xmp) xmp_free(xmp);
}

// A missing property, an empty one and a null handle all give an empty string. The value is copied
// out before its Exempi string is freed.
std::string ParsedXmp::Text(char const* ns, char const* path) const {
    XmpStringPtr const value = xmp_string_new();
    std::string text;
    if (xmp && xmp_get_property(xmp, ns, path, value, nullptr)) text = xmp_string_cstr(value);
    xmp_string_free(value);
    return text;
}

// The title goes in as it stands, so characters special to XML must already be escaped. An
// orientation of 0 or less leaves that property out.
std::string XmpPacket(std::string const& title, int orientation) {
    std::string packet =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"><dc:title><rdf:Alt><rdf:li "
        "xml:lang=\"x-default\">" +
        title + "</rdf:li></rdf:Alt></dc:title>";
    if (orientation > 0) {
        packet += "<tiff:Orientation>" + std::to_string(orientation) + "</tiff:Orientation>";
    }
    return packet + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

}  // namespace velmo::test

#include "host/ImageIO.h"

// An empty result means the picture was read. Exceptions of types other than ImageIOException pass
// through to the caller.
QString velmo::test::ReadFailure(QString const& path) {
    try {
        ImageIO io;
        io.ReadImage(path);
    } catch (ImageIOException const& e) {
        return e.message;
    }
    return QString();
}

// A failed read marks the running test as failed but does not stop it, so the caller still gets
// whatever is in the record.
std::string velmo::test::PacketOf(QString const& path) {
    std::string record;
    int orientation = 0;
    EXPECT_TRUE(ImageIO::ReadMetadata(path, record, orientation)) << path.toStdString();
    return record;
}
