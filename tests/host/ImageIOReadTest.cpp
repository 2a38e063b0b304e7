/*
 * Builds small TIFF and JPEG files in memory, puts them into the fixture's folder and checks what
 * ImageIO makes of them. Good photos go through ReadImage, after which pixels, orientation and
 * properties are asked of the same ImageIO object. ReadMetadata is compared with the XMP toolkit's
 * own reading of the whole file. Bad input goes through ReadFailure, whose text must match exactly
 * and is empty when the read succeeds. Two builders work on raw TIFF bytes to claim huge sizes or
 * to loop a directory back to itself.
 */
#include <exempi/xmpconsts.h>
#include <tiffio.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>

#include "host/ImageIO.h"
#include "host/PhotoFiles.h"
#include "host/XmpHandles.h"
#include "support/NamedPipe.h"

namespace velmo::test {
namespace {

using ReadTest = PhotoFileTest;

std::uint8_t ByteAt(ZkImageBuffer const& b, int x, int y, int c) {
    return b.PixelAddress(x, y)[c];
}

// The cast comes before the index, so c counts 16-bit samples and not bytes: c = 1 reads bytes 2
// and 3 of the pixel.
std::uint16_t ShortAt(ZkImageBuffer const& b, int x, int y, int c) {
    return reinterpret_cast<std::uint16_t const*>(b.PixelAddress(x, y))[c];
}

TEST_F(ReadTest, EightBitTiffLayoutsReadTheSamePixels) {
    struct Case {
        char const* name;
        TiffSpec spec;
    };
    // TIFF tile sides are multiples of 16, so a 20 x 18 photo leaves its right and bottom tiles
    // partly outside the picture. The reader has to clip them, which a 16 x 16 photo would not
    // show.
    TiffSpec tiled;
    tiled.width = 20;
    tiled.height = 18;
    tiled.tiled = true;
    // Each spec starts as a copy of an earlier one, so its settings carry over: lzw drops the
    // separate planes it takes from planes, and alpha is LZW compressed too. A change to one spec
    // reaches those copied from it.
    TiffSpec planes = tiled;
    planes.tiled = false;
    planes.separatePlanes = true;
    TiffSpec tiledPlanes = tiled;
    tiledPlanes.separatePlanes = true;
    TiffSpec lzw = planes;
    lzw.separatePlanes = false;
    lzw.compression = COMPRESSION_LZW;
    TiffSpec alpha = lzw;
    alpha.samplesPerPixel = 4;
    Case const cases[] = {{"tiled", tiled},
                          {"planes", planes},
                          {"tiled planes", tiledPlanes},
                          {"lzw", lzw},
                          {"alpha", alpha}};
    for (Case const& c : cases) {
        ImageIO io;
        io.ReadImage(Put(QStringLiteral("layout.tif"), MakeTiff(c.spec)));
        ZkImageBuffer const& b = *io.InputBuffer();
        ASSERT_EQ(b.bounds, IntRect(0, 0, 20, 18)) << c.name;
        // The alpha case has four samples per pixel in the file but must also arrive as three
        // channels, with the fourth dropped.
        ASSERT_EQ(b.channels, 3) << c.name;
        ASSERT_EQ(b.channelBytes, 1) << c.name;
        EXPECT_EQ(b.rowBytes % 4, 0) << c.name;
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 20; ++x) {
                for (int ch = 0; ch < 3; ++ch) {
                    ASSERT_EQ(ByteAt(b, x, y, ch), PatternSample(x, y, ch, false))
                        << c.name << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(ReadTest, SixteenBitSamplesMapOntoTheInternalScale) {
    TiffSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.bitsPerSample = 16;
    // Twelve samples fill 2 x 2 pixels of three channels. They sit at both ends and around the
    // middle of the range, where rounding matters.
    spec.samples = {0, 1, 2, 32767, 32768, 65534, 65535, 100, 200, 1000, 30000, 50000};
    // Full scale in the buffer is 32768, not 65535, so a value is about halved and rounded: 1000
    // becomes 500, and 1 becomes 1 rather than 0. Neighbours can merge, as 32767 and 32768 both
    // give 16384, so the step cannot be undone exactly.
    std::vector<std::uint16_t> const expected = {0,     1,  1,   16384, 16384, 32768,
                                                 32768, 50, 100, 500,   15000, 25000};
    ImageIO io;
    io.ReadImage(Put(QStringLiteral("deep.tiff"), MakeTiff(spec)));
    ZkImageBuffer const& b = *io.InputBuffer();
    ASSERT_EQ(b.channelBytes, 2);
    for (int i = 0; i < 12; ++i) {
        // Turns the flat sample index into a position, with three samples to a pixel and six to a
        // row. For i = 7 that is x = 0, y = 1, channel 1, where the file's 100 must read as 50.
        EXPECT_EQ(ShortAt(b, (i / 3) % 2, i / 6, i % 3), expected[i])
            << "sample " << spec.samples[i];
    }
}

// The letters of a 3 x 2 picture as its pixels' first sample.
TEST_F(ReadTest, OrientationsTurnThePixelsUpright) {
    // The stored rows are abc and def. Orientation 6 needs a clockwise quarter turn, so the left
    // column read upwards, d then a, becomes the top row, and the width falls from 3 to 2.
    // Orientation 8 turns the other way and starts with c and f.
    struct Case {
        int orientation;
        int width;
        char const* upright;
    } const cases[] = {
        {1, 3, "abcdef"}, {2, 3, "abcdef"}, {3, 3, "fedcba"}, {4, 3, "abcdef"},
        {5, 3, "abcdef"}, {6, 2, "daebfc"}, {7, 3, "abcdef"}, {8, 2, "cfbead"},
    };
    for (Case const& c : cases) {
        TiffSpec spec;
        spec.orientation = c.orientation;
        // Each letter is repeated for the pixel's three samples, so reading channel 0 alone is
        // enough to tell the pixels apart.
        for (char letter : std::string("abcdef"))
            spec.samples.insert(spec.samples.end(), 3, letter);
        ImageIO io;
        io.ReadImage(Put(QStringLiteral("turned.tif"), MakeTiff(spec)));
        ZkImageBuffer const& b = *io.InputBuffer();
        ASSERT_EQ(b.bounds.Width(), c.width) << c.orientation;
        std::string seen;
        for (int y = 0; y < b.bounds.Height(); ++y) {
            for (int x = 0; x < b.bounds.Width(); ++x) seen += char(ByteAt(b, x, y, 0));
        }
        EXPECT_EQ(seen, c.upright) << c.orientation;
        // Mirrored orientations are left as they are, pixels and value.
        bool const turned = c.orientation == 3 || c.orientation == 6 || c.orientation == 8;
        // A turned photo has to report 1, because a caller that wrote the old value next to the
        // turned pixels would have viewers turn them again.
        EXPECT_EQ(io.Orientation(), turned ? 1 : c.orientation) << c.orientation;
    }
}

// The orientation comes from the camera's tags or, without them, from the packet.
TEST_F(ReadTest, CameraOrPacketOrientationOfAJpegTurnsIt) {
    // Each of the two specs carries the value 6 in one place only, so neither source can stand in
    // for the other.
    JpegSpec camera;
    camera.quadrants = true;
    camera.exif = ExifBlock(6);
    JpegSpec packet;
    packet.quadrants = true;
    packet.xmp = XmpPacket("Harbour", 6);
    for (JpegSpec const& spec : {camera, packet}) {
        ImageIO io;
        io.ReadImage(Put(QStringLiteral("camera.JPG"), MakeJpeg(spec)));
        ZkImageBuffer const& b = *io.InputBuffer();
        // The stored photo is 32 x 16, so a quarter turn swaps its sides.
        ASSERT_EQ(b.bounds, IntRect(0, 0, 16, 32)) << spec.xmp;
        // Turned clockwise, the bottom-left quadrant is now at the top left.
        for (int c = 0; c < 3; ++c) {
            // The points lie well inside 8 x 16 quadrants, away from the edges where JPEG blurs
            // colours together. The tolerance of 12 allows for its lossy coding.
            EXPECT_NEAR(ByteAt(b, 4, 4, c), kQuadrantColors[2][c], 12);
            EXPECT_NEAR(ByteAt(b, 12, 4, c), kQuadrantColors[0][c], 12);
            EXPECT_NEAR(ByteAt(b, 12, 28, c), kQuadrantColors[1][c], 12);
        }
        EXPECT_EQ(io.Orientation(), 1);
        EXPECT_EQ(io.FileName(), QStringLiteral("camera.JPG"));
    }
}

// The file with `count` fill bytes (0xFF, allowed before any marker) before
// the marker whose body begins with `body`.
QByteArray WithFillBefore(QByteArray file, QByteArray const& body, qsizetype count) {
    // A JPEG segment starts with two marker bytes and two length bytes, so its marker lies 4 bytes
    // before its body. The position must be at least 2, after the start-of-image marker. A body
    // that is not found gives -1 - 4 = -5 and fails the check.
    qsizetype const marker = file.indexOf(body) - 4;
    EXPECT_GE(marker, 2);
    return file.insert(marker, QByteArray(count, '\xff'));
}

// The packet and orientation the toolkit reads from the whole file itself.
std::string ToolkitPacketOfFile(QString const& path, int& orientation) {
    EXPECT_TRUE(XmpToolkitReady());
    XmpFilePtr const file = xmp_files_open_new(QFile::encodeName(path).constData(), XMP_OPEN_READ);
    if (!file) return std::string();
    XmpHandle const xmp(xmp_files_get_new_xmp(file));
    // The file is closed and freed before the packet is tested for null, so both outcomes release
    // it. The packet is a separate object held by its own handle and can still be read afterwards.
    xmp_files_close(file, XMP_CLOSE_NOOPTION);
    xmp_files_free(file);
    if (!xmp) return std::string();
    std::int32_t value = 0;
    // Without the property the caller's orientation stays as it was, so callers set it to 0 first.
    if (xmp_get_property_int32(xmp.get(), NS_TIFF, "Orientation", &value, nullptr)) {
        orientation = value;
    }
    return SerialiseXmp(xmp.get(), XMP_SERIAL_OMITPACKETWRAPPER, 0);
}

// A JPEG's metadata is read from a copy of the markers the toolkit reads,
// not from the file: it is what the toolkit reads from the whole file, its
// camera's and Photoshop's tags reconciled with its packet, and megabytes of
// fill bytes (0xFF, allowed before any marker) change nothing of it.
TEST_F(ReadTest, AJpegsMetadataIsWhatTheToolkitReadsFromItsFileWhateverFillItHolds) {
    JpegSpec spec;
    spec.exif = ExifBlock(6);
    spec.xmp = XmpPacket("Harbour", 0);
    spec.icc = WideGamutProfile(0);
    // Photoshop's IPTC record of one keyword.
    spec.photoshopResources =
        QByteArray("8BIM\x04\x04\0\0\0\0\0\x0c\x1c\x02\x19\0\x07harbour\0", 24);
    QString const plain = Put(QStringLiteral("plain.jpg"), MakeJpeg(spec));
    int fileOrientation = 0;
    std::string const file = ToolkitPacketOfFile(plain, fileOrientation);
    // These checks show that the reference really holds the packet's title, the Photoshop keyword
    // and the camera's orientation. Without them, two packets that both lacked these values would
    // still compare equal.
    EXPECT_EQ(XmpText(file, NS_DC, "title[1]"), "Harbour");
    EXPECT_EQ(XmpText(file, NS_DC, "subject[1]"), "harbour");
    EXPECT_EQ(fileOrientation, 6);
    auto const expectAsTheFile = [&](QByteArray const& bytes) {
        std::string packet;
        int orientation = 0;
        // A failed ASSERT inside a lambda leaves only the lambda, so the test goes on with the
        // next variant.
        ASSERT_TRUE(
            ImageIO::ReadMetadata(Put(QStringLiteral("read.jpg"), bytes), packet, orientation));
        EXPECT_EQ(packet, file);
        EXPECT_EQ(orientation, fileOrientation);
    };
    expectAsTheFile(ReadFile(plain));
    for (QByteArray const& before :
         {QByteArray("Exif"), QByteArray("http://ns.adobe.com/xap/"), QByteArray("Photoshop")}) {
        SCOPED_TRACE(before.toStdString());
        // The fill is 3 << 20 = 3,145,728 bytes, far beyond the 65,535 that a segment's two-byte
        // length can state. It is placed before one of the three metadata segments at a time, so
        // each is once the one that must be found behind it.
        expectAsTheFile(WithFillBefore(ReadFile(plain), before, 3 << 20));
    }
}

TEST_F(ReadTest, RefusedPhotosGiveTheirMessages) {
    JpegSpec gray;
    gray.components = 1;
    JpegSpec cmyk;
    cmyk.components = 4;
    TiffSpec grayTiff;
    grayTiff.samplesPerPixel = 1;
    grayTiff.photometric = PHOTOMETRIC_MINISBLACK;
    TiffSpec palette = grayTiff;
    palette.photometric = PHOTOMETRIC_PALETTE;
    TiffSpec cmykTiff;
    cmykTiff.samplesPerPixel = 4;
    cmykTiff.photometric = PHOTOMETRIC_SEPARATED;
    TiffSpec floats;
    floats.bitsPerSample = 32;
    floats.sampleFormat = SAMPLEFORMAT_IEEEFP;
    QString const unsupported = QStringLiteral("Unsupported image format.");
    // The last case is a proper JPEG named photo.png: the name's suffix decides whether a file is
    // accepted at all, whatever it contains.
    struct Case {
        char const* name;
        QByteArray file;
        QString message;
    } const cases[] = {
        {"gray.jpg", MakeJpeg(gray), unsupported},
        {"cmyk.jpg", MakeJpeg(cmyk), unsupported},
        {"gray.tif", MakeTiff(grayTiff), unsupported},
        {"palette.tif", MakeTiff(palette), unsupported},
        {"cmyk.tif", MakeTiff(cmykTiff), unsupported},
        {"float.tif", MakeTiff(floats), QStringLiteral("Unsupported bit depth: 32 bits per pixel")},
        {"photo.png", MakeJpeg(JpegSpec()), unsupported},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(ReadFailure(Put(QString::fromUtf8(c.name), c.file)).toStdString(),
                  c.message.toStdString())
            << c.name;
    }
}

// An uncompressed RGB TIFF header claiming width x height over one missing strip.
QByteArray HugeTiff(std::uint32_t width, std::uint32_t height) {
    TiffSpec spec;
    QByteArray file = MakeTiff(spec);
    // Patch the width and length entries of the first directory.
    auto u32 = [&file](qsizetype at) {
        return std::uint32_t(std::uint8_t(file[at])) |
               std::uint32_t(std::uint8_t(file[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(file[at + 2])) << 16 |
               std::uint32_t(std::uint8_t(file[at + 3])) << 24;
    };
    // Bytes 4 to 7 of a TIFF header give the offset of the first directory. That directory starts
    // with a two-byte entry count, followed by entries of 12 bytes.
    qsizetype const directory = u32(4);
    int const entries = std::uint8_t(file[directory]) | std::uint8_t(file[directory + 1]) << 8;
    for (int i = 0; i < entries; ++i) {
        // Within an entry the tag is at 0, the type at 2, the count at 4 and the value at 8. The
        // count stays as it is, since both tags hold a single number.
        qsizetype const e = directory + 2 + i * 12;
        int const tag = std::uint8_t(file[e]) | std::uint8_t(file[e + 1]) << 8;
        std::uint32_t const value = tag == TIFFTAG_IMAGEWIDTH ? width : height;
        if (tag != TIFFTAG_IMAGEWIDTH && tag != TIFFTAG_IMAGELENGTH) continue;
        // The type is set to a 32-bit one because a SHORT ends at 65,535 and could not hold a
        // width of 200,000.
        file[e + 2] = char(TIFF_LONG);
        file[e + 3] = 0;
        for (int k = 0; k < 4; ++k) file[e + 8 + k] = char((value >> (8 * k)) & 0xff);
    }
    return file;
}

TEST_F(ReadTest, DamagedFilesGiveTheirMessages) {
    QByteArray const jpeg = MakeJpeg(JpegSpec());
    JpegSpec progressive;
    progressive.progressive = true;
    // Each scan passes over the whole photo: a small file of many scans would
    // hold the reader for a minute at the largest photo size.
    JpegSpec scans = progressive;
    // The copy of progressive is switched back, so that scanPerCoefficient alone decides how this
    // file is split into scans.
    scans.progressive = false;
    scans.scanPerCoefficient = true;
    QByteArray const tiff = MakeTiff(TiffSpec());
    QString const properties = QStringLiteral("Error reading image properties.");
    QString const loading = QStringLiteral("Error loading image (CreateCGImageFromFile).");
    // A size is told in the user's numbers.
    auto const restored = qScopeGuard([locale = QLocale()] { QLocale::setDefault(locale); });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Unreadable headers and impossible sizes give the first message, while pixel data that ends
    // early or is absent gives the second. In wide.tif 4294967295 x 3 is 12,884,901,885, which no
    // longer fits 32 bits, so the product has to be formed in a wider type. The 3000 x 2000 TIFF
    // is within the size limit and therefore fails only later, over its strip.
    struct Case {
        char const* name;
        QByteArray file;
        QString message;
    } const cases[] = {
        {"empty.jpg", QByteArray(), properties},
        {"text.jpg", QByteArray("not a photo at all"), properties},
        {"header.jpg", jpeg.left(40), properties},
        {"truncated.jpg", jpeg.left(jpeg.size() * 2 / 3), loading},
        {"truncated-progressive.jpg", MakeJpeg(progressive).left(jpeg.size() / 2), loading},
        {"progressive.jpg", MakeJpeg(progressive), QString()},
        {"scans.jpg", MakeJpeg(scans), loading},
        {"huge.jpg", WithJpegSize(jpeg, 65000, 65000),
         "The photo is too large: it has 65000 x 65000 pixels (4,225.00 megapixels), and a photo "
         "of 8 bits per channel may have at most 357.91 megapixels."},
        {"zero.jpg", WithJpegSize(jpeg, 0, 16), properties},
        {"truncated.tif", tiff.left(tiff.size() - 20), properties},
        {"huge.tif", HugeTiff(200000, 200000),
         "The photo is too large: it has 200000 x 200000 pixels (40,000.00 megapixels), and a "
         "photo of 8 bits per channel may have at most 357.91 megapixels."},
        {"wide.tif", HugeTiff(0xffffffffu, 3),
         "The photo is too large: it has 4294967295 x 3 pixels (12,884.90 megapixels), and a "
         "photo of 8 bits per channel may have at most 357.91 megapixels."},
        {"missing-strip.tif", HugeTiff(3000, 2000), loading},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(ReadFailure(Put(QString::fromUtf8(c.name), c.file)).toStdString(),
                  c.message.toStdString())
            << c.name;
    }
    // Path only forms the name and nothing is put there, so this is the message for a file that
    // does not exist.
    EXPECT_EQ(ReadFailure(Path(QStringLiteral("absent.jpg"))),
              QStringLiteral("Please check the filename and permissions."));
}

// A sparse file: it claims its size without taking the disk space.
TEST_F(ReadTest, AFileFarLargerThanAnyPhotoIsNotReadIntoMemory) {
    QFile file(Path(QStringLiteral("vast.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These two bytes are JPEG's start-of-image marker, so the file's beginning does not give it
    // away as something else.
    file.write("\xff\xd8", 2);
    // The literal is 64 bits wide because 3 << 30, which is 3,221,225,472, is more than an int can
    // hold.
    ASSERT_TRUE(file.resize(qint64{3} << 30));
    file.close();
    EXPECT_EQ(ReadFailure(file.fileName()),
              QStringLiteral("Error loading image (CreateCGImageFromFile)."));
}

// A link to /dev/zero would give bytes without end and a pipe without a
// writer none ever: both are refused before a byte is read, as photos and as
// layer pictures.
TEST_F(ReadTest, AnythingButARegularFileIsRefusedUnread) {
    NamedPipe const pipe(QStringLiteral("pipe.jpg"));
    ASSERT_TRUE(pipe.IsValid());
    // The link has another suffix than the pipe, so the refusal has to look at what the link leads
    // to, and for TIFF names as well as JPEG ones.
    QString const pipeLink = Path(QStringLiteral("pipe-link.tif"));
    ASSERT_TRUE(QFile::link(pipe.Path(), pipeLink));
    QString const zero = Path(QStringLiteral("zero.jpg"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    QString const folder = Path(QStringLiteral("folder.jpg"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QString const pipeText = QStringLiteral("It is a named pipe, not a photo file.");
    struct Case {
        QString path;
        QString message;
    } const cases[] = {
        {pipe.Path(), pipeText},
        {pipeLink, pipeText},
        {zero, QStringLiteral("It is a device, not a photo file.")},
        {folder, QStringLiteral("It is a folder, not a photo file.")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Opening a pipe for reading normally waits until a writer comes, so a reader that opened
        // it first would hang here. The three entry points report a refusal in different ways: by
        // an exception, by false and by -1.
        EXPECT_TRUE(pipe.ReturnsUnaided([&] {
            EXPECT_EQ(ReadFailure(c.path), c.message);
            std::string record;
            int orientation = 0;
            EXPECT_FALSE(ImageIO::ReadMetadata(c.path, record, orientation));
            std::shared_ptr<Image<unsigned char>> picture;
            EXPECT_EQ(ImageIO::ReadByteImage(picture, c.path), -1);
        }));
    }
}

// A one-pixel TIFF whose Exif directory holds 1000 pointers back to itself.
QByteArray TiffWithLoopingExif() {
    QByteArray file;
    auto put = [&file](std::uint32_t value, int size) {
        for (int k = 0; k < size; ++k) file.append(char((value >> (8 * k)) & 0xff));
    };
    // The count is fixed at 1, so a value of up to four bytes sits in the entry itself and needs
    // no offset.
    auto entry = [&put](int tag, int type, std::uint32_t value) {
        put(tag, 2);
        put(type, 2);
        put(1, 4);
        put(value, 4);
    };
    int const entries = 9;
    // The layout is worked out before anything is written: 8 header bytes, a 2-byte count, 9 x 12
    // = 108 bytes of entries and a 4-byte end put the pixel at 122 and the Exif directory at 126.
    // Adding an entry below means raising entries too, or both offsets point to the wrong bytes.
    std::uint32_t const pixelAt = 8 + 2 + entries * 12 + 4;
    std::uint32_t const exifAt = pixelAt + 4;
    file.append("II*\0", 4);
    put(8, 4);
    put(entries, 2);
    // TIFF wants a directory's entries in ascending order of tag, so a new one has to go in at its
    // place.
    entry(TIFFTAG_IMAGEWIDTH, TIFF_LONG, 1);
    entry(TIFFTAG_IMAGELENGTH, TIFF_LONG, 1);
    entry(TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 8);
    entry(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, PHOTOMETRIC_RGB);
    entry(TIFFTAG_STRIPOFFSETS, TIFF_LONG, pixelAt);
    entry(TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 3);
    entry(TIFFTAG_ROWSPERSTRIP, TIFF_LONG, 1);
    entry(TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, 3);
    entry(TIFFTAG_EXIFIFD, TIFF_LONG, exifAt);
    put(0, 4);
    // Written lowest byte first, this gives the samples C0, B0 and A0 and one spare byte, which
    // makes up the 4 bytes counted between pixelAt and exifAt.
    put(0x00a0b0c0, 4);
    put(1000, 2);
    for (int i = 0; i < 1000; ++i) entry(TIFFTAG_EXIFIFD, TIFF_LONG, exifAt);
    put(0, 4);
    return file;
}

// Copying its camera tags would otherwise take minutes and many megabytes.
TEST_F(ReadTest, ALoopingExifDirectoryIsCopiedOnce) {
    QByteArray const file = TiffWithLoopingExif();
    ImageIO io;
    io.ReadImage(Put(QStringLiteral("loop.tif"), file));
    EXPECT_EQ(io.InputBuffer()->bounds, IntRect(0, 0, 1, 1));
    // The whole file is 12,132 bytes, nearly all of it the looping directory. Following its 1000
    // pointers just one level down would copy some 12,000 bytes a thousand times, so staying below
    // the file's size shows that the loop was cut.
    EXPECT_LT(io.SourceProperties().exif.size(), file.size());
}

// Once the suffix is an accepted one, the content chooses the decoder: 32 x 16 is the size of the
// JPEG that was stored.
TEST_F(ReadTest, AJpegNamedTiffIsReadByItsContent) {
    ImageIO io;
    io.ReadImage(Put(QStringLiteral("misnamed.tif"), MakeJpeg(JpegSpec())));
    EXPECT_EQ(io.InputBuffer()->bounds, IntRect(0, 0, 32, 16));
}

}  // namespace
}  // namespace velmo::test
