#include "host/JpegCodec.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "host/DecodeRules.h"
#include "host/JpegBlocksAside.h"
#include "host/JpegHeaderWalk.h"
#include "host/JpegIccProfile.h"
#include "host/JpegMarker.h"
#include "host/SampleScale.h"
#include "imaging/LayerPictureRows.h"
#include "platform/ForwardReader.h"
#include "platform/RegularFile.h"

// libjpeg reports errors by calling back; each stage that may fail runs in a
// function of its own that sets the jump target and touches no C++ object
// with a destructor, so a jump never skips one.

namespace {

// Encoders make about ten scans, and every scan passes over the whole photo:
// a hostile file of a few hundred tiny scans would decode for a minute.
constexpr int kMaxScans = 100;

QByteArray const kExifSignature("Exif\0\0", 6);
QByteArray const kPhotoshopSignature("Photoshop 3.0\0", 14);

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // What a callback of the caller's threw inside the decoder, thrown again
    // once the decoder has been left.
    std::exception_ptr thrown;
};

[[noreturn]] void JumpOut(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// A file that ends early, or whose data stops at a marker, would decode its
// missing rows as gray: a damaged photo, not a picture to render and save over
// the original. It would also let a few bytes claim the work of a huge photo.
void OnMessage(j_common_ptr info, int level) {
    int const code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) JumpOut(info);
}

// The decoder's progress, which also stops a file of more scans than it
// may have, and tells a caller how far the scans of a file of several have
// been read.
struct ScanWatch {
    jpeg_progress_mgr manager{};
    int scansAtMost = kMaxScans;
    int scans = 0;
    std::function<void(double read)> heard;
};

void OnProgress(j_common_ptr info) {
    if (!info->is_decompressor) return;
    auto const* d = reinterpret_cast<j_decompress_ptr>(info);
    auto& watch = *reinterpret_cast<ScanWatch*>(info->progress);
    if (d->input_scan_number > watch.scansAtMost) JumpOut(info);
    if (!watch.heard || watch.scans <= 1) return;
    long const limit = std::max(1L, watch.manager.pass_limit);
    double const within = std::clamp(double(watch.manager.pass_counter) / double(limit), 0.0, 1.0);
    double const read = (std::max(d->input_scan_number, 1) - 1 + within) / watch.scans;
    try {
        watch.heard(std::min(1.0, read));
    } catch (...) {
        reinterpret_cast<JpegErrors*>(info->err)->thrown = std::current_exception();
        JumpOut(info);
    }
}

template <class Info>
void RouteErrors(Info& info, JpegErrors& errors) {
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpOut;
    errors.manager.emit_message = OnMessage;
}

struct Decompression {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    ScanWatch progress{};
    // Where the blocks of a file of several scans are kept: aside, or held.
    std::unique_ptr<JpegBlocksAside> aside;

    Decompression() { RouteErrors(info, errors); }
    ~Decompression() { jpeg_destroy_decompress(&info); }

    // After a jump back: what a callback threw, memory short, or a scratch
    // file that failed leaves as it is; anything else was the file's fault.
    void ThrowUnlessDamaged() const {
        ThrowUnlessDamaged(errors);
        if (aside && aside->Failed()) aside->ThrowFailure();
    }
    static void ThrowUnlessDamaged(JpegErrors const& errors) {
        if (errors.thrown) std::rethrow_exception(errors.thrown);
        if (errors.manager.msg_code == JERR_OUT_OF_MEMORY) throw std::bad_alloc();
    }
    Decompression(Decompression const&) = delete;
    Decompression& operator=(Decompression const&) = delete;
};

bool ReadHeader(Decompression& d, QByteArray const& file) {
    if (setjmp(d.errors.jump)) return false;
    jpeg_create_decompress(&d.info);
    d.progress.manager.progress_monitor = OnProgress;
    d.info.progress = &d.progress.manager;
    jpeg_mem_src(&d.info, reinterpret_cast<unsigned char const*>(file.constData()),
                 static_cast<unsigned long>(file.size()));
    // No marker is saved: the profile, Exif and image resources are read
    // from the file's markers where they are. A photo may hold a hundred
    // megabytes of XMP, which the decoder would copy, and the decoder walks
    // its list of saved markers to the end to add each one, so that a
    // million empty ones would cost it a million million steps.
    jpeg_read_header(&d.info, TRUE);
    return true;
}

bool DecodeRows(Decompression& d, ZkImageBuffer& pixels) {
    if (setjmp(d.errors.jump)) return false;
    d.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d.info);
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = pixels.PixelAddress(0, static_cast<int>(d.info.output_scanline));
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    // The rest of the file is not read: a photo whose pixels all decoded is
    // not refused for a missing end marker.
    return true;
}

// Decodes every row at an eighth of the size, into rows libjpeg owns: the
// cheapest pass that still reads all of the data.
bool DecodesEveryRow(Decompression& d) {
    if (setjmp(d.errors.jump)) return false;
    d.info.scale_num = 1;
    d.info.scale_denom = 8;
    d.info.dct_method = JDCT_IFAST;
    d.info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&d.info);
    JSAMPARRAY const row = (*d.info.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&d.info), JPOOL_IMAGE,
        d.info.output_width * static_cast<JDIMENSION>(d.info.output_components), 1);
    while (d.info.output_scanline < d.info.output_height) jpeg_read_scanlines(&d.info, row, 1);
    return true;
}

PhotoColours ColoursOf(jpeg_decompress_struct const& info) {
    switch (info.jpeg_color_space) {
        case JCS_YCbCr:
        case JCS_RGB:
            return info.num_components == 3 ? PhotoColours::kRgb : PhotoColours::kOther;
        case JCS_GRAYSCALE:
            return PhotoColours::kGrayscale;
        case JCS_CMYK:
        case JCS_YCCK:
            return PhotoColours::kCmyk;
        default:
            return PhotoColours::kOther;
    }
}

PhotoProperties PropertiesOf(Decompression const& d, QByteArray const& file) {
    PhotoProperties properties;
    auto const after = [](std::string_view body, QByteArray const& signature) {
        std::string_view const s(signature.constData(), std::size_t(signature.size()));
        return body.substr(0, s.size()) == s
                   ? QByteArray(body.data() + s.size(), qsizetype(body.size() - s.size()))
                   : QByteArray();
    };
    JpegBytesInMemory bytes{std::string_view(file.constData(), std::size_t(file.size()))};
    JpegIccProfile icc;
    ForEachJpegHeaderSegment(bytes, [&](JpegSegment const& s) {
        std::string_view const body = bytes.file.substr(s.body, s.length);
        if (s.marker == JPEG_APP0 + 2) {
            icc.Add(body);
        } else if (s.marker == JPEG_APP0 + 1 && properties.exif.isEmpty()) {
            properties.exif = after(body, kExifSignature);
        } else if (s.marker == JPEG_APP0 + 13 && properties.photoshopResources.isEmpty()) {
            properties.photoshopResources = after(body, kPhotoshopSignature);
        }
        return true;
    });
    properties.iccProfile = icc.Profile();
    if (d.info.saw_JFIF_marker && (d.info.density_unit == 1 || d.info.density_unit == 2)) {
        properties.resolution.unit =
            d.info.density_unit == 1 ? PhotoResolution::kInch : PhotoResolution::kCentimetre;
        properties.resolution.x = d.info.X_density;
        properties.resolution.y = d.info.Y_density;
    }
    return properties;
}

// Segments before the first scan that the decoder reads only to step over
// them (none is saved here): comments, and application segments but JFIF's
// and Adobe's, which tell the colours.
bool UnreadByLibjpeg(unsigned char marker) {
    return marker == 0xFE || (marker >= 0xE1 && marker <= 0xEF && marker != 0xEE);
}

// Tables the decoder takes only once it decodes: Huffman, arithmetic and
// quantization tables.
bool Table(unsigned char marker) {
    return marker == 0xC4 || marker == 0xCC || marker == 0xDB;
}

// A file read a piece at a time, markers skipped without reading them, so
// that telling what a photo holds costs a few reads however large it is.
struct FileSource {
    // A header read for the picture's shape alone steps over its tables
    // too: a file of millions of them costs it a walk, and their faults are
    // the decoding's. `passed` hears the segments stepped over.
    explicit FileSource(platform::RegularFile const& file, bool shapeAlone = false,
                        JpegSegmentsPassed const* passed = nullptr)
        : bytes(file), shapeAlone(shapeAlone), passed(passed) {}

    // From segmentEnd on, before the first scan: the segments the decoder
    // would step over unread are stepped over here, and the next it reads
    // is handed to it alone, so that a file of millions of them costs it
    // nothing. Only whole segments of a sound length go, and fill bytes
    // before them: the decoder tells the others' faults as it would.
    void StepOverUnreadSegments() {
        using Kind = JpegHeaderStep::Kind;
        qint64 at = segmentEnd;
        segmentEnd = -1;
        for (;;) {
            JpegHeaderStep const step = JpegHeaderStepAt(bytes, at);
            at = step.at;
            if (step.kind == Kind::kStop) {
                if (step.marker == 0xDA) firstScan = at;
                break;
            }
            if (step.kind == Kind::kBodiless ||
                (!UnreadByLibjpeg(step.marker) && !(shapeAlone && Table(step.marker)))) {
                segmentEnd = step.end;
                break;
            }
            if (passed) (*passed)(bytes, step);
            at = step.end;
        }
        offset = at;
    }

    jpeg_source_mgr manager{};
    platform::ForwardReader bytes;
    bool const shapeAlone;
    JpegSegmentsPassed const* const passed;
    // Where in the file the byte after those handed to the decoder lies.
    qint64 offset = 0;
    // Where the segment the decoder reads ends, before the first scan; -1
    // from there on.
    qint64 segmentEnd = 0;
    // Where the first scan's marker lies, where the walk reached it.
    qint64 firstScan = -1;
};

FileSource& SourceOf(j_decompress_ptr info) {
    return *reinterpret_cast<FileSource*>(info->src);
}

void StartFileSource(j_decompress_ptr) {}

// The decoder is handed the bytes the reader holds, read where it holds
// none; the header ends before the image data, so a file that ends first is
// damaged.
boolean FillFromFile(j_decompress_ptr info) {
    FileSource& source = SourceOf(info);
    if (source.offset == source.segmentEnd) source.StepOverUnreadSegments();
    if (source.offset > source.segmentEnd) source.segmentEnd = -1;
    std::span<unsigned char const> held = source.bytes.At(source.offset);
    if (source.segmentEnd >= 0) {
        held = held.first(std::min<std::size_t>(held.size(), source.segmentEnd - source.offset));
    }
    if (held.empty()) {
        ERREXIT(info, JERR_INPUT_EOF);
        return FALSE;
    }
    source.offset += static_cast<qint64>(held.size());
    source.manager.next_input_byte = held.data();
    source.manager.bytes_in_buffer = held.size();
    return TRUE;
}

void SkipInFile(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr& manager = SourceOf(info).manager;
    auto const skip = static_cast<std::size_t>(count);
    if (skip <= manager.bytes_in_buffer) {
        manager.next_input_byte += skip;
        manager.bytes_in_buffer -= skip;
        return;
    }
    SourceOf(info).offset += static_cast<qint64>(skip - manager.bytes_in_buffer);
    manager.bytes_in_buffer = 0;
}

void EndFileSource(j_decompress_ptr) {}

bool ReadHeaderFrom(Decompression& d, FileSource& source) {
    if (setjmp(d.errors.jump)) return false;
    jpeg_create_decompress(&d.info);
    source.manager.init_source = StartFileSource;
    source.manager.fill_input_buffer = FillFromFile;
    source.manager.skip_input_data = SkipInFile;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = EndFileSource;
    d.info.src = &source.manager;
    jpeg_read_header(&d.info, TRUE);
    return true;
}

struct Marker {
    int code;
    JpegMarkerBody body;
};

// The encoder's output, written to the device a chunk at a time.
struct Destination {
    jpeg_destination_mgr manager{};
    std::vector<JOCTET> chunk = std::vector<JOCTET>(std::size_t{1} << 16);
    QIODevice* device = nullptr;
};

bool Write(QIODevice& device, void const* data, std::size_t size) {
    return device.write(static_cast<char const*>(data), qint64(size)) == qint64(size);
}

Destination& DestinationOf(j_compress_ptr info) {
    return *static_cast<Destination*>(info->client_data);
}

void StartChunk(j_compress_ptr info) {
    Destination& d = DestinationOf(info);
    d.manager.next_output_byte = d.chunk.data();
    d.manager.free_in_buffer = d.chunk.size();
}

boolean EmptyChunk(j_compress_ptr info) {
    Destination& d = DestinationOf(info);
    if (!Write(*d.device, d.chunk.data(), d.chunk.size())) ERREXIT(info, JERR_FILE_WRITE);
    StartChunk(info);
    return TRUE;
}

// Writes what the chunk holds so far.
bool Flush(Destination& d) {
    std::size_t const used = d.chunk.size() - d.manager.free_in_buffer;
    d.manager.next_output_byte = d.chunk.data();
    d.manager.free_in_buffer = d.chunk.size();
    return Write(*d.device, d.chunk.data(), used);
}

void FinishChunk(j_compress_ptr info) {
    if (!Flush(DestinationOf(info))) ERREXIT(info, JERR_FILE_WRITE);
}

// A marker written straight to the device, between what libjpeg has written
// and what it writes next: libjpeg would write it a byte at a time.
bool PutMarker(Destination& d, int code, JpegMarkerBody const& body) {
    std::size_t length = 2;
    for (std::string_view const piece : body) length += piece.size();
    unsigned char const head[4] = {0xff, static_cast<unsigned char>(code),
                                   static_cast<unsigned char>(length >> 8),
                                   static_cast<unsigned char>(length & 0xff)};
    if (!Flush(d) || !Write(*d.device, head, sizeof head)) return false;
    for (std::string_view const piece : body) {
        if (!Write(*d.device, piece.data(), piece.size())) return false;
    }
    return true;
}

struct Compression {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    Destination destination;

    Compression() {
        RouteErrors(info, errors);
        destination.manager.init_destination = StartChunk;
        destination.manager.empty_output_buffer = EmptyChunk;
        destination.manager.term_destination = FinishChunk;
    }
    ~Compression() { jpeg_destroy_compress(&info); }
    Compression(Compression const&) = delete;
    Compression& operator=(Compression const&) = delete;
};

std::uint16_t Density(float value) {
    return static_cast<std::uint16_t>(std::clamp(std::lround(value), 1L, 65535L));
}

void SetDensity(jpeg_compress_struct& info, PhotoResolution const& resolution) {
    if (!resolution.IsKnown() || resolution.unit == PhotoResolution::kNone) return;
    info.density_unit = resolution.unit == PhotoResolution::kInch ? 1 : 2;
    info.X_density = Density(resolution.x);
    info.Y_density = Density(resolution.y);
}

// Rows of 8-bit RGB samples; 16-bit rows are reduced into scratch first.
JSAMPROW ByteRow(ZkImageBuffer const& pixels, int y, std::vector<JSAMPLE>& scratch) {
    std::uint8_t* row = pixels.PixelAddress(pixels.bounds.left, pixels.bounds.top + y);
    if (pixels.channelBytes == 1) return row;
    auto const* samples = reinterpret_cast<std::uint16_t const*>(row);
    for (std::size_t i = 0; i < scratch.size(); ++i) scratch[i] = InternalSampleToByte(samples[i]);
    return scratch.data();
}

bool Compress(Compression& c, ZkImageBuffer const& pixels, PhotoProperties const& properties,
              std::vector<Marker> const& markers, int quality, std::vector<JSAMPLE>& scratch) {
    if (setjmp(c.errors.jump)) return false;
    jpeg_create_compress(&c.info);
    c.info.client_data = &c.destination;
    c.info.dest = &c.destination.manager;
    c.info.image_width = static_cast<JDIMENSION>(pixels.bounds.Width());
    c.info.image_height = static_cast<JDIMENSION>(pixels.bounds.Height());
    c.info.input_components = 3;
    c.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c.info);
    jpeg_set_quality(&c.info, quality, TRUE);
    SetDensity(c.info, properties.resolution);
    jpeg_start_compress(&c.info, TRUE);
    for (Marker const& m : markers) {
        if (!PutMarker(c.destination, m.code, m.body)) return false;
    }
    if (!properties.iccProfile.isEmpty()) {
        jpeg_write_icc_profile(&c.info,
                               reinterpret_cast<JOCTET const*>(properties.iccProfile.constData()),
                               static_cast<unsigned int>(properties.iccProfile.size()));
    }
    while (c.info.next_scanline < c.info.image_height) {
        JSAMPROW row = ByteRow(pixels, static_cast<int>(c.info.next_scanline), scratch);
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

// Markers carried into the copy; a block too long for one marker is left out.
std::vector<Marker> MarkersFor(PhotoProperties const& properties,
                               std::vector<JpegMarkerBody> const& xmpMarkers) {
    std::vector<Marker> markers;
    auto add = [&markers](int code, JpegMarkerBody const& body) {
        std::size_t length = 0;
        for (std::string_view const piece : body) length += piece.size();
        if (length > 0 && length <= std::size_t(kJpegMaxMarkerBody))
            markers.push_back({code, body});
    };
    if (!properties.exif.isEmpty()) {
        add(JPEG_APP0 + 1, {JpegBytesView(kExifSignature), JpegBytesView(properties.exif)});
    }
    for (JpegMarkerBody const& body : xmpMarkers) add(JPEG_APP0 + 1, body);
    if (!properties.photoshopResources.isEmpty()) {
        add(JPEG_APP0 + 13,
            {JpegBytesView(kPhotoshopSignature), JpegBytesView(properties.photoshopResources)});
    }
    return markers;
}

// The smallest of the decoder's eighths of the picture, up to
// kReducedEighthsAtMost, that is no smaller than atLeast on either side
// (the whole picture when none is).
void ScaleToAtLeast(jpeg_decompress_struct& info, int atLeastWidth, int atLeastHeight) {
    for (int eighths = 1; eighths <= kReducedEighthsAtMost; ++eighths) {
        info.scale_num = static_cast<unsigned int>(eighths);
        info.scale_denom = 8;
        jpeg_calc_output_dimensions(&info);
        if (static_cast<int>(info.output_width) >= atLeastWidth &&
            static_cast<int>(info.output_height) >= atLeastHeight) {
            return;
        }
    }
    info.scale_num = 8;
    info.scale_denom = 8;
    jpeg_calc_output_dimensions(&info);
}

// The colours a JPEG's rows are decoded to: gray, RGB, or CMYK for a CMYK
// or YCCK file (turned into RGB a row at a time, as Qt's reader turns them).
J_COLOR_SPACE DecodedColours(jpeg_decompress_struct const& info) {
    switch (ColoursOf(info)) {
        case PhotoColours::kGrayscale:
            return JCS_GRAYSCALE;
        case PhotoColours::kCmyk:
            return JCS_CMYK;
        default:
            return JCS_RGB;
    }
}

// Starts decoding at the size asked, rows going into a row libjpeg owns.
bool StartRows(Decompression& d, int atLeastWidth, int atLeastHeight, JSAMPARRAY& row) {
    if (setjmp(d.errors.jump)) return false;
    d.progress.manager.progress_monitor = OnProgress;
    d.info.progress = &d.progress.manager;
    d.info.out_color_space = DecodedColours(d.info);
    ScaleToAtLeast(d.info, atLeastWidth, atLeastHeight);
    jpeg_start_decompress(&d.info);
    row = (*d.info.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&d.info), JPOOL_IMAGE,
        d.info.output_width * static_cast<JDIMENSION>(d.info.output_components), 1);
    return true;
}

// One row into `row`; false when the data is damaged.
bool ReadRow(Decompression& d, JSAMPARRAY row) {
    if (setjmp(d.errors.jump)) return false;
    jpeg_read_scanlines(&d.info, row, 1);
    return true;
}

bool OneScan(Decompression& d) {
    if (setjmp(d.errors.jump)) return false;
    return !jpeg_has_multiple_scans(&d.info);
}

// The scans a JPEG file holds, counted by its markers without decoding a
// sample, up to one past atMost, from `from` on: its first scan's marker,
// where the header's walk reached it (whose reader holds it still), else its
// first marker after the start of image.
int JpegScans(platform::ForwardReader& bytes, int atMost, qint64 from) {
    // The markers of the file read in order; a scan's data ends at the first
    // marker after it (a 0xFF followed by neither 0 nor a restart marker).
    auto const byteAt = [&](qint64 offset) -> int {
        std::optional<unsigned char> const byte = bytes.Byte(offset);
        return byte ? int(*byte) : -1;
    };
    int scans = 0;
    qint64 at = from;
    while (scans <= atMost) {
        if (byteAt(at) != 0xFF) break;
        int marker = 0xFF;
        while (marker == 0xFF) marker = byteAt(++at);
        ++at;
        if (marker < 0 || marker == 0xD9) break;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
        int const high = byteAt(at);
        int const low = byteAt(at + 1);
        if (high < 0 || low < 0) break;
        at += (high << 8) | low;
        if (marker != 0xDA) continue;
        ++scans;
        for (;;) {
            std::optional<qint64> const next = bytes.Find(at, 0xFF);
            if (!next) return scans;
            at = *next;
            int const after = byteAt(at + 1);
            if (after != 0 && !(after >= 0xD0 && after <= 0xD7)) break;
            at += 2;
        }
    }
    return scans;
}

// What the decoder keeps of every block while it reads the scans of a file
// of several.
std::size_t CoefficientBytes(jpeg_decompress_struct const& info) {
    std::size_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        jpeg_component_info const& component = info.comp_info[c];
        auto const roundUp = [](JDIMENSION n, int step) {
            return std::size_t((n + JDIMENSION(step) - 1) / JDIMENSION(step) * JDIMENSION(step));
        };
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                 roundUp(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
    }
    return bytes;
}

// At most what the decoder holds of the rows it works on, read from its
// header: each component's rows of a row of blocks, with those around them
// it smooths and upsamples from, twice over.
std::size_t WorkingRowBytes(jpeg_decompress_struct const& info) {
    return std::size_t(info.image_width + DCTSIZE) * std::size_t(info.num_components) *
           std::size_t(info.max_v_samp_factor) * DCTSIZE * 4;
}

}  // namespace

std::optional<PhotoColours> JpegFileColours(platform::RegularFile const& file) {
    Decompression d;
    FileSource source(file);
    if (!ReadHeaderFrom(d, source)) return std::nullopt;
    return ColoursOf(d.info);
}

bool JpegDecodesWhole(QByteArray const& file) {
    Decompression d;
    return ReadHeader(d, file) && DecodesEveryRow(d);
}

DecodedPhoto DecodeJpeg(QByteArray const& file, BeforeDecoding const& before) {
    Decompression d;
    if (!ReadHeader(d, file)) throw PropertiesUnreadable();
    int const channelBytes = ChannelBytesFor(ColoursOf(d.info), 8 * d.info.num_components);
    CheckPixelBudget(d.info.image_width, d.info.image_height, channelBytes);
    if (before) {
        // Beside the rows it works on, a file of several scans has every
        // block of the photo kept as they are read.
        std::size_t const blocks = jpeg_has_multiple_scans(&d.info) ? CoefficientBytes(d.info) : 0;
        before({d.info.image_width, d.info.image_height, channelBytes,
                blocks + WorkingRowBytes(d.info)});
    }
    DecodedPhoto photo;
    photo.pixels = std::make_shared<ZkImageBuffer>(
        IntRect(0, 0, static_cast<int>(d.info.image_width), static_cast<int>(d.info.image_height)),
        channelBytes, 3);
    if (!DecodeRows(d, *photo.pixels)) throw DecodeFailure();
    photo.properties = PropertiesOf(d, file);
    return photo;
}

void EncodeJpeg(QIODevice& device, ZkImageBuffer const& pixels, PhotoProperties const& properties,
                std::vector<JpegMarkerBody> const& xmpMarkers, int quality) {
    std::vector<Marker> const markers = MarkersFor(properties, xmpMarkers);
    std::vector<JSAMPLE> scratch(static_cast<std::size_t>(pixels.bounds.Width()) * 3);
    Compression c;
    c.destination.device = &device;
    if (!Compress(c, pixels, properties, markers, quality, scratch)) {
        throw ImageIOException(ImageIOException::kUnableToWrite,
                               QStringLiteral("Unable to encode the image."));
    }
}

std::optional<JpegShape> JpegFileShape(platform::RegularFile const& file, int scansAtMost,
                                       JpegSegmentsPassed const& passed) {
    Decompression d;
    FileSource source(file, true, passed ? &passed : nullptr);
    if (!ReadHeaderFrom(d, source)) {
        d.ThrowUnlessDamaged();
        return std::nullopt;
    }
    JpegShape shape{static_cast<int>(d.info.image_width), static_cast<int>(d.info.image_height),
                    ColoursOf(d.info), OneScan(d)};
    if (!shape.oneScan) {
        shape.scans =
            JpegScans(source.bytes, scansAtMost, source.firstScan >= 0 ? source.firstScan : 2);
        shape.coefficientBytes = CoefficientBytes(d.info);
    }
    return shape;
}

// A row of CMYK samples as RGB, as Qt's reader makes them: each colour
// sample scaled by the black one (both as Adobe stores them, inverted).
void CmykToRgb(JSAMPLE const* cmyk, int width, unsigned char* rgb) {
    for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        int const k = cmyk[3];
        for (int c = 0; c < 3; ++c) rgb[c] = static_cast<unsigned char>(k * cmyk[c] / 255);
    }
}

struct JpegRowStream::State {
    explicit State(platform::RegularFile const& file) : source(file) {}

    Decompression d;
    FileSource source;
    JSAMPARRAY row = nullptr;
    // A CMYK row as RGB.
    std::vector<unsigned char> rgb;
};

JpegRowStream::JpegRowStream(std::unique_ptr<State> state) : state(std::move(state)) {}

JpegRowStream::~JpegRowStream() = default;

std::unique_ptr<JpegRowStream> JpegRowStream::Open(platform::RegularFile const& file,
                                                   int atLeastWidth, int atLeastHeight, int scans,
                                                   std::function<void(double read)> const& heard,
                                                   platform::ScratchFile* aside,
                                                   std::size_t wholeBytesAtMost) {
    auto state = std::make_unique<State>(file);
    Decompression& d = state->d;
    if (!ReadHeaderFrom(d, state->source)) {
        d.ThrowUnlessDamaged();
        return nullptr;
    }
    if (ColoursOf(d.info) == PhotoColours::kOther) return nullptr;
    if (!OneScan(d) && CoefficientBytes(d.info) > wholeBytesAtMost) return nullptr;
    if (!OneScan(d)) {
        d.aside = std::make_unique<JpegBlocksAside>(aside);
        d.aside->Install(d.info);
    }
    d.progress.scansAtMost = std::max(scans, 1);
    d.progress.scans = scans;
    d.progress.heard = heard;
    bool const started = StartRows(d, atLeastWidth, atLeastHeight, state->row);
    // The scans are read; the rows are told by whoever asks for them.
    d.progress.heard = nullptr;
    if (!started) {
        d.ThrowUnlessDamaged();
        return nullptr;
    }
    if (d.info.out_color_space == JCS_CMYK) state->rgb.resize(std::size_t(d.info.output_width) * 3);
    return std::unique_ptr<JpegRowStream>(new JpegRowStream(std::move(state)));
}

int JpegRowStream::Width() const {
    return static_cast<int>(state->d.info.output_width);
}

int JpegRowStream::Height() const {
    return static_cast<int>(state->d.info.output_height);
}

int JpegRowStream::Components() const {
    return state->rgb.empty() ? state->d.info.output_components : 3;
}

unsigned char const* JpegRowStream::Next() {
    jpeg_decompress_struct& info = state->d.info;
    if (info.output_scanline >= info.output_height) return nullptr;
    if (!ReadRow(state->d, state->row)) {
        state->d.ThrowUnlessDamaged();
        return nullptr;
    }
    if (state->rgb.empty()) return state->row[0];
    CmykToRgb(state->row[0], int(info.output_width), state->rgb.data());
    return state->rgb.data();
}
