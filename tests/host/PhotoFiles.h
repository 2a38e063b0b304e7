#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/support/LiveFilterKit.h"

// The toolkit's parsed packet (exempi's XmpPtr).
struct _Xmp;

// Photo files made for the tests straight with the codec libraries, so that
// the reader meets files it did not write itself.
namespace velmo::test {

// Sample c of pixel (x, y) of the test pattern, distinct for every pixel of
// small pictures; scaled to 16 bits by sixteen.
std::uint16_t PatternSample(int x, int y, int c, bool sixteen);

struct JpegSpec {
    int width = 32;
    int height = 16;
    int components = 3;  // 1 gray, 3 RGB, 4 CMYK
    // Four components stored as YCCK, as Adobe's encoders store CMYK.
    bool ycck = false;
    bool progressive = false;
    // Progressive in one scan per coefficient and bit: hundreds of scans, where
    // encoders make about ten.
    bool scanPerCoefficient = false;
    QByteArray exif;
    QByteArray icc;
    QByteArray photoshopResources;
    std::string xmp;
    // An extended packet, carried the standard way in extension markers of
    // the most a marker holds: xmp, its main packet, names it by
    // XmpGuid(extendedXmp).
    std::string extendedXmp;
    int dotsPerInch = 0;
    // Solid quadrants instead of the pattern, so colours survive compression.
    bool quadrants = false;
};
QByteArray MakeJpeg(JpegSpec const& spec);

// The JPEG file with its frame header claiming width x height pixels: what
// a photo of that size is judged by before a pixel of it is decoded.
QByteArray WithJpegSize(QByteArray file, int width, int height);

// Quadrant colours of JpegSpec::quadrants: top-left, top-right, bottom-left, bottom-right.
extern std::uint8_t const kQuadrantColors[4][3];

struct TiffSpec {
    int width = 3;
    int height = 2;
    int samplesPerPixel = 3;
    int bitsPerSample = 8;
    int photometric = 2;   // RGB
    int sampleFormat = 1;  // unsigned
    int compression = 1;   // none
    bool tiled = false;
    bool separatePlanes = false;
    int orientation = 0;  // 0: no tag
    // Samples in file order (pixel-interleaved); the pattern when empty.
    std::vector<std::uint16_t> samples;
    QByteArray icc;
    std::string xmp;
    QByteArray iptc;
    float dotsPerCentimetre = 0;
};
QByteArray MakeTiff(TiffSpec const& spec);

// An Exif block with an orientation, the camera make "VelmoCamera" and the GPS
// latitude reference "N".
QByteArray ExifBlock(int orientation, bool bigEndian = false);

void WriteFile(QString const& path, QByteArray const& bytes);
QByteArray ReadFile(QString const& path);

// The samples of the first image of a TIFF file as stored (interleaved).
std::vector<std::uint16_t> TiffSamples(QString const& path);
// The TIFF file's Orientation tag; 0 when it has none.
int TiffOrientation(QString const& path);
// The TIFF file's camera make and GPS latitude reference; empty when it has none.
std::string TiffMake(QString const& path);
std::string TiffGpsLatitudeRef(QString const& path);

// Quantisation table 0 of a JPEG file, and the one libjpeg uses at a quality.
std::vector<unsigned> LuminanceTable(QByteArray const& jpeg);
std::vector<unsigned> LuminanceTableAtQuality(int quality);

// A small RGB profile other than sRGB, with the given rendering intent.
QByteArray WideGamutProfile(int intent);

// The GUID by which a main packet names an extended packet: its MD5 in
// upper-case hex digits.
std::string XmpGuid(std::string const& extended);

// A small JPEG file whose extended XMP packet takes `extended` bytes, and a
// small TIFF file whose packet does, written sparse: the packets' bytes are
// zeros the file does not store. Each gives the bytes its XMP takes in the
// file, as a reader counts them.
std::uint64_t WriteJpegWithLongXmp(QString const& path, std::uint32_t extended);
std::uint64_t WriteTiffWithLongXmp(QString const& path, std::uint32_t packet);

// The XMP packet a JPEG or TIFF file embeds, as it is stored.
std::string EmbeddedXmp(QString const& path);

// A text property of an XMP packet; empty when it has none.
std::string XmpText(std::string const& packet, char const* ns, char const* name);

// A packet parsed by the toolkit once for many questions.
class ParsedXmp {
public:
    explicit ParsedXmp(std::string const& packet);
    ~ParsedXmp();
    ParsedXmp(ParsedXmp const&) = delete;
    ParsedXmp& operator=(ParsedXmp const&) = delete;

    // As XmpText.
    std::string Text(char const* ns, char const* path) const;

private:
    ::_Xmp* xmp;
};
// An XMP packet with a title and, when orientation > 0, tiff:Orientation.
std::string XmpPacket(std::string const& title, int orientation);

// A fresh folder per test, and the product identity the creator tool is made
// of, registered for the test only.
class PhotoFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProductIdentity(&identity);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { SetProductIdentity(nullptr); }
    QString Path(QString const& name) const { return dir.filePath(name); }
    QString Put(QString const& name, QByteArray const& bytes) const {
        WriteFile(Path(name), bytes);
        return Path(name);
    }

    framework_test::TestProductIdentity identity;
    QTemporaryDir dir;
};

// The message of the ImageIOException a read of path raises; empty when it succeeds.
QString ReadFailure(QString const& path);
// The XMP packet the program reads from path; a failed read fails the test.
std::string PacketOf(QString const& path);

}  // namespace velmo::test
