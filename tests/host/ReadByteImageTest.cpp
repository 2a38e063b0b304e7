/*
 * Checks how ImageIO::ReadByteImage turns a picture file into an 8-bit gray or RGB image, with
 * alpha where the file has it. The tests write a file, read it back through that call and compare
 * the status, 0 for success and -1 for refusal, and then the size, channels and samples. The files
 * are saved by Qt, made as JPEGs from a spec, or put together byte by byte where a malformed one
 * is needed.
 */
#include <QImage>
#include <thread>
#include <vector>

#include "host/ImageIO.h"
#include "host/PhotoFiles.h"

namespace velmo::test {
namespace {

using ReadByteImageTest = PhotoFileTest;

// Draws a small gradient in 32-bit colour and converts it to the wanted format at the end, so that
// every format starts from the same pixels. The 20 pixels have at most 20 colours, few enough for
// an indexed format's table.
QImage Picture(QImage::Format format, bool gray, bool alpha) {
    QImage picture(5, 4, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            // The largest value is 20 * 4 + 50 * 3 = 230, so no sample wraps. The colour pixel at
            // (4, 3) is then red 230, green 25, blue 36.
            int const v = 20 * x + 50 * y;
            // Alpha runs from 200 down to 160, never opaque, so a reader that drops it or fills in
            // 255 is noticed.
            int const a = alpha ? 200 - 10 * x : 255;
            picture.setPixel(x, y, gray ? qRgba(v, v, v, a) : qRgba(v, 255 - v, x * 9, a));
        }
    }
    return picture.convertToFormat(format);
}

TEST_F(ReadByteImageTest, PicturesBecomeGrayOrRgbImagesWithTheirAlpha) {
    struct Case {
        char const* name;
        QImage::Format format;
        bool gray;
        // Alpha counts as a channel: gray with alpha has 2, colour with alpha 4.
        int channels;
        bool alpha;
    } const cases[] = {
        {"gray.png", QImage::Format_RGB32, true, 1, false},
        {"gray-alpha.png", QImage::Format_ARGB32, true, 2, true},
        {"colour.png", QImage::Format_RGB32, false, 3, false},
        {"colour-alpha.png", QImage::Format_ARGB32, false, 4, true},
        {"deep.png", QImage::Format_RGBX64, false, 3, false},
        {"deep-gray.png", QImage::Format_Grayscale16, true, 1, false},
        {"gray8.png", QImage::Format_Grayscale8, true, 1, false},
        {"indexed-gray.png", QImage::Format_Indexed8, true, 1, false},
        {"indexed-colour.png", QImage::Format_Indexed8, false, 3, false},
    };
    for (Case const& c : cases) {
        QImage const picture = Picture(c.format, c.gray, c.alpha);
        QString const path = Path(QString::fromUtf8(c.name));
        ASSERT_TRUE(picture.save(path)) << c.name;
        std::shared_ptr<Image<unsigned char>> image;
        ASSERT_EQ(ImageIO::ReadByteImage(image, path), 0) << c.name;
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->Bounds(), IntRect(0, 0, 5, 4)) << c.name;
        EXPECT_EQ(image->organization.totalChannels, c.channels) << c.name;
        EXPECT_EQ(image->organization.hasAlpha, c.alpha) << c.name;
        EXPECT_EQ(image->organization.colorSpace, c.gray ? kColorSpaceGray : kColorSpaceRGB)
            << c.name;
        // The expected pixels come from the saved file, not from the picture in memory, so
        // whatever saving changed does not count as a reading error.
        QImage const stored(path);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                QRgb const expected = stored.pixel(x, y);
                unsigned char const* px = image->At(x, y);
                // One level of slack leaves room for 16-bit samples being rounded to 8 bits in
                // another way.
                ASSERT_NEAR(px[0], qRed(expected), 1) << c.name << " at " << x << "," << y;
                if (!c.gray) {
                    ASSERT_NEAR(px[1], qGreen(expected), 1) << c.name;
                    ASSERT_NEAR(px[2], qBlue(expected), 1) << c.name;
                }
                if (c.alpha) {
                    // Alpha is the last channel, at index 1 for gray and 3 for colour, and must
                    // match exactly.
                    ASSERT_EQ(px[c.channels - 1], qAlpha(expected)) << c.name;
                }
            }
        }
    }
}

TEST_F(ReadByteImageTest, AGrayJpegTextureIsNotLost) {
    JpegSpec spec;
    spec.components = 1;
    std::shared_ptr<Image<unsigned char>> image;
    ASSERT_EQ(ImageIO::ReadByteImage(image, Put(QStringLiteral("paper.jpg"), MakeJpeg(spec))), 0);
    // The single component stays a single channel; it is not spread to RGB.
    EXPECT_EQ(image->organization.totalChannels, 1);
    EXPECT_EQ(image->Bounds(), IntRect(0, 0, 32, 16));
}

TEST_F(ReadByteImageTest, ACameraOrientationTurnsThePicture) {
    JpegSpec spec;
    spec.quadrants = true;
    spec.exif = ExifBlock(8);
    std::shared_ptr<Image<unsigned char>> image;
    ASSERT_EQ(ImageIO::ReadByteImage(image, Put(QStringLiteral("leak.jpg"), MakeJpeg(spec))), 0);
    // The 32 by 16 picture comes out 16 by 32. Were the sides not swapped, the pixel looked up
    // below would lie in another place of the scene.
    ASSERT_EQ(image->Bounds(), IntRect(0, 0, 16, 32));
    // Turned counter-clockwise, the top-right quadrant is now at the top left.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(image->At(4, 4)[c], kQuadrantColors[1][c], 12);
}

// Layer pictures are loaded by render tasks on several threads at once.
TEST_F(ReadByteImageTest, PicturesLoadOnManyThreadsAtOnce) {
    JpegSpec spec;
    spec.exif = ExifBlock(6);
    spec.xmp = XmpPacket("Leak", 0);
    QString const path = Put(QStringLiteral("leak.jpg"), MakeJpeg(spec));
    // The results start at -2, a status the reader is not seen to return here, so a thread that
    // stored nothing shows up. Both vectors have their full size before any thread starts, and
    // each thread writes only its own element, so no lock is needed.
    std::vector<int> results(8, -2);
    std::vector<IntRect> bounds(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // The index is captured by value because the loop goes on changing its own; the rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            std::shared_ptr<Image<unsigned char>> image;
            results[i] = ImageIO::ReadByteImage(image, path);
            if (image) bounds[i] = image->Bounds();
        });
    }
    // All threads must have ended before the results are read.
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(results[i], 0);
        EXPECT_EQ(bounds[i], IntRect(0, 0, 16, 32));
    }
}

// An 8-bit BMP of one row with a gray colour table of 16 entries (i, i, i).
QByteArray ShortTableBmp(QByteArray const& indices) {
    QByteArray file;
    // Appends the lowest `size` bytes of the value, least significant first, as BMP fields are
    // stored: 40 in four bytes becomes 28 00 00 00 in hex.
    auto put = [&file](std::uint32_t value, int size) {
        for (int k = 0; k < size; ++k) file.append(char((value >> (8 * k)) & 0xff));
    };
    int const colours = 16;
    // BMP rows are padded to a multiple of four bytes: three indices give (3 + 3) / 4 * 4 = 4.
    int const rowBytes = int((indices.size() + 3) / 4 * 4);
    // The pixels follow the 14-byte file header, the 40-byte info header and 16 table entries of
    // four bytes, so they start at 118.
    int const pixelsAt = 14 + 40 + 4 * colours;
    file.append("BM");
    put(pixelsAt + rowBytes, 4);
    put(0, 4);
    put(pixelsAt, 4);
    // The info header opens with its own size, then the width, one index per pixel, and a height
    // of one row.
    for (std::uint32_t v : {40u, std::uint32_t(indices.size()), 1u}) put(v, 4);
    put(1, 2);
    put(8, 2);
    // The fifth of these fields is the number of table entries. Left at 0 it would mean a full
    // table of 256, and no index could lie beyond it.
    for (std::uint32_t v : {0u, std::uint32_t(rowBytes), 2835u, 2835u, 16u, 0u}) put(v, 4);
    // The multiplication repeats the index in three bytes: 5 becomes 0x050505, a gray of level 5,
    // with the fourth byte 0.
    for (int i = 0; i < colours; ++i) put(i * 0x010101u, 4);
    return file + indices + QByteArray(rowBytes - indices.size(), '\0');
}

// Qt keeps the pixels' indices as stored: those beyond the colour table read as
// black, as Qt itself shows them, rather than from memory past the table.
TEST_F(ReadByteImageTest, IndicesBeyondAGrayColourTableReadAsBlack) {
    // The indices are 3, 250 and 15: one inside the table, one far past it, and the last valid
    // entry. The literal ends at its first zero byte, so an index of 0 cannot be passed this way.
    QString const path = Put(QStringLiteral("short-table.bmp"), ShortTableBmp("\x03\xfa\x0f"));
    std::shared_ptr<Image<unsigned char>> image;
    ASSERT_EQ(ImageIO::ReadByteImage(image, path), 0);
    ASSERT_EQ(image->organization.totalChannels, 1);
    EXPECT_EQ(image->At(0, 0)[0], 3);
    EXPECT_EQ(image->At(1, 0)[0], 0);
    EXPECT_EQ(image->At(2, 0)[0], 15);
}

// The content tells the format, whatever the suffix says.
TEST_F(ReadByteImageTest, APictureIsReadByItsContentWhateverItsSuffix) {
    QImage const picture = Picture(QImage::Format_RGB32, false, false);
    // Naming the format overrides the suffix, so this is a PNG called .jpg. The next has no suffix
    // at all, and the third has a matching one in capitals.
    ASSERT_TRUE(picture.save(Path(QStringLiteral("leak.jpg")), "PNG"));
    ASSERT_TRUE(picture.save(Path(QStringLiteral("leak")), "PNG"));
    ASSERT_TRUE(picture.save(Path(QStringLiteral("leak.BMP")), "BMP"));
    for (char const* name : {"leak.jpg", "leak", "leak.BMP"}) {
        std::shared_ptr<Image<unsigned char>> image;
        ASSERT_EQ(ImageIO::ReadByteImage(image, Path(QString::fromUtf8(name))), 0) << name;
        EXPECT_EQ(image->Bounds(), IntRect(0, 0, 5, 4)) << name;
        // PNG and BMP are both lossless, so the red of the last pixel, 230, must come back
        // exactly.
        EXPECT_EQ(image->At(4, 3)[0], qRed(picture.pixel(4, 3))) << name;
    }
}

TEST_F(ReadByteImageTest, UnreadablePicturesFail) {
    // This file is a well-formed PNG, unlike the junk below; it is refused for its one-bit pixels,
    // not for damage.
    QImage mono(8, 8, QImage::Format_Mono);
    mono.fill(1);
    ASSERT_TRUE(mono.save(Path(QStringLiteral("mono.png"))));
    Put(QStringLiteral("junk.png"), QByteArray("not a picture"));
    for (char const* name : {"mono.png", "junk.png", "absent.png"}) {
        std::shared_ptr<Image<unsigned char>> image;
        EXPECT_EQ(ImageIO::ReadByteImage(image, Path(QString::fromUtf8(name))), -1) << name;
    }
}

// Qt finishes a JPEG that ends early with gray rows; as a photo it is refused,
// and as a picture too. A whole JPEG reads, in any of its colours and layouts.
TEST_F(ReadByteImageTest, AJpegThatEndsEarlyIsNoPicture) {
    struct Case {
        char const* name;
        int components;
        bool progressive;
    } const cases[] = {
        {"colour", 3, false},
        {"gray", 1, false},
        {"progressive", 3, true},
    };
    for (Case const& c : cases) {
        JpegSpec spec;
        spec.width = 640;
        spec.height = 480;
        spec.components = c.components;
        spec.progressive = c.progressive;
        QByteArray const whole = MakeJpeg(spec);
        // The whole file comes first, to show that the refusals of the others are due to the cut
        // alone. Losing 64 bytes takes more than the two-byte end marker, so picture data is
        // missing too.
        struct Cut {
            char const* name;
            QByteArray bytes;
            int expected;
        } const cuts[] = {
            {"whole", whole, 0},
            {"cut in half", whole.left(whole.size() / 2), -1},
            {"cut short of its last rows", whole.left(whole.size() - 64), -1},
            {"header alone", whole.left(700), -1},
            {"start marker alone", whole.left(2), -1},
        };
        for (Cut const& cut : cuts) {
            // The cuts of one case share a file name, so each replaces the one before.
            QString const path =
                Put(QStringLiteral("%1.jpg").arg(QString::fromUtf8(c.name)), cut.bytes);
            std::shared_ptr<Image<unsigned char>> image;
            EXPECT_EQ(ImageIO::ReadByteImage(image, path), cut.expected)
                << c.name << ", " << cut.name;
        }
    }
}

// A JPEG that lacks no more than its end marker is taken as a picture exactly
// when it is taken as a photo.
TEST_F(ReadByteImageTest, AJpegWithoutItsEndMarkerIsTakenAsAPhotoIs) {
    JpegSpec spec;
    spec.width = 640;
    spec.height = 480;
    QByteArray const whole = MakeJpeg(spec);
    // This makes sure that the two bytes dropped below are the end marker and nothing else.
    ASSERT_TRUE(whole.endsWith("\xFF\xD9"));
    QString const path = Put(QStringLiteral("open end.jpg"), whole.chopped(2));
    // The test does not settle whether such a file is accepted, only that both ways of reading
    // agree. A photo is refused by an exception, a picture by -1, so the exception is turned into
    // a flag to compare.
    bool photo = true;
    try {
        ImageIO().ReadImage(path);
    } catch (ImageIOException const&) {
        photo = false;
    }
    std::shared_ptr<Image<unsigned char>> image;
    EXPECT_EQ(ImageIO::ReadByteImage(image, path), photo ? 0 : -1);
}

}  // namespace
}  // namespace velmo::test
