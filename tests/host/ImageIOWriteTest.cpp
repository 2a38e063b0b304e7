/*
 * Reads generated photos, writes them out again through ImageIO and inspects the copies, partly
 * with ImageIO itself and partly with helpers that look at the stored tags and samples. WriteImage
 * takes its pixels from the buffer it is given, or from the output buffer when that is null, while
 * profile and properties come from the last ReadImage, so a read must come first. FailedWriteTest
 * makes writes fail and checks that the source keeps its bytes and that the folder gains no files.
 */
#include <exempi/xmpconsts.h>
#include <lcms2.h>
#include <sys/resource.h>
#include <tiffio.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <csignal>
#include <ctime>
#include <memory>

#include "host/ColorProfile.h"
#include "host/ImageIO.h"
#include "host/PhotoFiles.h"
#include "support/WaitUntil.h"

namespace velmo::test {
namespace {

using WriteTest = PhotoFileTest;

// A read that finds nothing leaves 0, which is none of the orientations 1 to 8, so it cannot pass
// for an upright photo in the checks below.
int OrientationOf(QString const& path) {
    std::string record;
    int orientation = 0;
    ImageIO::ReadMetadata(path, record, orientation);
    return orientation;
}

TEST_F(WriteTest, EightAndSixteenBitTiffsRoundTripExactly) {
    TiffSpec deep;
    deep.width = 2;
    deep.height = 1;
    deep.bitsPerSample = 16;
    deep.samples = {0, 65535, 32767, 1, 65534, 40000};
    struct Case {
        char const* name;
        TiffSpec spec;
        // Left empty when the copy must hold exactly the source's samples.
        std::vector<std::uint16_t> written;
    } const cases[] = {
        {"eight", TiffSpec(), {}},
        // A sample comes back as the file value of its internal value.
        {"sixteen", deep, {0, 65535, 32768, 2, 65535, 39999}},
    };
    for (Case const& c : cases) {
        QString const source = Put(QStringLiteral("source.tif"), MakeTiff(c.spec));
        ImageIO io;
        io.ReadImage(source);
        // The long suffix in capitals must be accepted as a TIFF as well.
        QString const copy = Path(QStringLiteral("copy.TIFF"));
        io.WriteImage(source, copy, io.InputBuffer(), 0.9f);
        std::vector<std::uint16_t> const expected =
            c.written.empty() ? TiffSamples(source) : c.written;
        // The 16-bit values show the loss of the halved internal scale: 1 is held as 1 and comes
        // back as 2, and 40000 is held as 20000 and comes back as 39999. Both ends of the range, 0
        // and 65535, are kept.
        EXPECT_EQ(TiffSamples(copy), expected) << c.name;
    }
}

TEST_F(WriteTest, ASixteenBitBufferWrittenTwiceIsScaledOnce) {
    TiffSpec deep;
    deep.bitsPerSample = 16;
    ImageIO io;
    QString const source = Put(QStringLiteral("deep.tif"), MakeTiff(deep));
    io.ReadImage(source);
    std::shared_ptr<ZkImageBuffer> const buffer = io.InputBuffer();
    // This constructor copies the bytes, so later changes to the buffer would show up against it.
    QByteArray const before(reinterpret_cast<char const*>(buffer->data),
                            buffer->rowBytes * buffer->bounds.Height());
    // Both writes use the same buffer. Scaling it in place would send an internal 10000 out as
    // about 20000 the first time and about 40000 the second, and would spoil the pixels for the
    // caller as well.
    io.WriteImage(source, Path(QStringLiteral("first.tif")), buffer, 0.9f);
    io.WriteImage(source, Path(QStringLiteral("second.tif")), buffer, 0.9f);
    EXPECT_EQ(QByteArray(reinterpret_cast<char const*>(buffer->data), before.size()), before);
    EXPECT_EQ(ReadFile(Path(QStringLiteral("second.tif"))),
              ReadFile(Path(QStringLiteral("first.tif"))));
}

TEST_F(WriteTest, TurnedPhotosAreWrittenAsNormal) {
    for (int orientation : {3, 6, 8}) {
        JpegSpec spec;
        spec.exif = ExifBlock(orientation);
        QString const source = Put(QStringLiteral("camera.jpg"), MakeJpeg(spec));
        ImageIO io;
        io.ReadImage(source);
        QString const jpeg = Path(QStringLiteral("copy.jpg"));
        QString const tiff = Path(QStringLiteral("copy.tif"));
        io.WriteImage(source, jpeg, io.InputBuffer(), 0.9f);
        io.WriteImage(source, tiff, io.InputBuffer(), 0.9f);
        EXPECT_EQ(OrientationOf(jpeg), 1) << orientation;
        // Orientation is stored both in the camera or TIFF tag and in the XMP packet. All of these
        // must say 1, since a program that read a stale 6 from either would turn pixels that are
        // already upright.
        EXPECT_EQ(XmpText(EmbeddedXmp(jpeg), NS_TIFF, "Orientation"), "1") << orientation;
        EXPECT_EQ(XmpText(EmbeddedXmp(tiff), NS_TIFF, "Orientation"), "1") << orientation;
        EXPECT_EQ(TiffOrientation(tiff), 1) << orientation;
        EXPECT_EQ(OrientationOf(tiff), 1) << orientation;
        ImageIO again;
        again.ReadImage(jpeg);
        // Equal bounds after a second read show that the copy is not turned once more. For
        // orientations 6 and 8 another quarter turn would swap width and height.
        EXPECT_EQ(again.InputBuffer()->bounds, io.InputBuffer()->bounds) << orientation;
        // Comparing the whole block shows that only the orientation in it was changed and the
        // other camera tags were kept.
        EXPECT_EQ(again.SourceProperties().exif, ExifBlock(1)) << orientation;
    }
}

TEST_F(WriteTest, MirroredOrientationIsKept) {
    TiffSpec spec;
    spec.orientation = 2;
    QString const source = Put(QStringLiteral("mirror.tif"), MakeTiff(spec));
    ImageIO io;
    io.ReadImage(source);
    QString const copy = Path(QStringLiteral("copy.tif"));
    io.WriteImage(source, copy, io.InputBuffer(), 0.9f);
    EXPECT_EQ(TiffOrientation(copy), 2);
    EXPECT_EQ(XmpText(EmbeddedXmp(copy), NS_TIFF, "Orientation"), "2");
    // The pixels stay mirrored, so the tag has to stay 2: changing one without the other would
    // show the photo the wrong way round.
    EXPECT_EQ(TiffSamples(copy), TiffSamples(source));
}

TEST_F(WriteTest, ProfileIntentAndPropertiesSurvive) {
    JpegSpec spec;
    spec.icc = WideGamutProfile(2);
    spec.exif = ExifBlock(1);
    spec.photoshopResources = QByteArray("8BIM\x04\x04\0\0\0\0\0\x05\x1c\x02\x05\0\0\0", 18);
    spec.dotsPerInch = 300;
    spec.xmp = XmpPacket("Harbour", 0);
    QString const source = Put(QStringLiteral("rich.jpg"), MakeJpeg(spec));
    ImageIO io;
    io.ReadImage(source);
    // An RGB profile that can be used is kept byte for byte and not replaced by sRGB.
    EXPECT_EQ(io.ColorProfile(), spec.icc);
    EXPECT_EQ(io.RenderingIntent(), 2);
    // A JPEG source is written once to each format, so the properties have to survive both the
    // same container and a change of container.
    for (QString const& name : {QStringLiteral("copy.jpeg"), QStringLiteral("copy.tif")}) {
        QString const copy = Path(name);
        io.WriteImage(source, copy, io.InputBuffer(), 0.9f);
        ImageIO again;
        again.ReadImage(copy);
        PhotoProperties const& p = again.SourceProperties();
        EXPECT_EQ(p.iccProfile, spec.icc) << name.toStdString();
        EXPECT_EQ(again.RenderingIntent(), 2) << name.toStdString();
        EXPECT_EQ(p.photoshopResources, spec.photoshopResources) << name.toStdString();
        EXPECT_EQ(p.resolution.unit, PhotoResolution::kInch) << name.toStdString();
        EXPECT_EQ(p.resolution.x, 300) << name.toStdString();
        // The block is compared byte for byte only in the JPEG copy. A TIFF keeps camera tags in
        // directories of its own and not in one such block.
        if (name.endsWith(QLatin1String("jpeg"))) {
            EXPECT_EQ(p.exif, spec.exif);
        }
        std::string const packet = PacketOf(copy);
        // The title comes from the source's packet while CreatorTool is set on writing, so the
        // packet is edited and not replaced.
        EXPECT_EQ(XmpText(packet, NS_DC, "title[1]"), "Harbour") << name.toStdString();
        EXPECT_EQ(XmpText(packet, NS_XAP, "CreatorTool"), "Tarnwick Velmo") << name.toStdString();
    }
}

TEST_F(WriteTest, TiffPropertiesSurviveATiffCopy) {
    TiffSpec spec;
    // The record is 9 bytes long and three zeros bring it to 12, a whole number of four-byte
    // units. The padding is part of what must come back.
    spec.iptc = QByteArray("\x1c\x02\x05\0\x04Pier", 9) + QByteArray(3, '\0');
    // As the last two checks show, the source has 120 across and 60 down. The two must differ, or
    // a forgotten swap after the quarter turn would go unnoticed.
    spec.dotsPerCentimetre = 120;
    spec.orientation = 6;
    spec.compression = COMPRESSION_LZW;
    QString const source = Put(QStringLiteral("props.tif"), MakeTiff(spec));
    ImageIO io;
    io.ReadImage(source);
    QString const copy = Path(QStringLiteral("copy.tif"));
    io.WriteImage(source, copy, io.InputBuffer(), 0.9f);
    ImageIO again;
    again.ReadImage(copy);
    PhotoProperties const& p = again.SourceProperties();
    EXPECT_EQ(p.iptc, spec.iptc);
    // The copy takes its compression from the source, since the caller of WriteImage does not name
    // one.
    EXPECT_EQ(p.tiffCompression, COMPRESSION_LZW);
    EXPECT_EQ(p.resolution.unit, PhotoResolution::kCentimetre);
    // Turned sideways, the horizontal density is the old vertical one.
    EXPECT_EQ(p.resolution.x, 60);
    EXPECT_EQ(p.resolution.y, 120);
}

// Exif and GPS tags travel between JPEG and TIFF in both byte orders.
TEST_F(WriteTest, CameraTagsTravelBetweenFormats) {
    for (bool const bigEndian : {false, true}) {
        JpegSpec spec;
        spec.exif = ExifBlock(1, bigEndian);
        QString const source = Put(QStringLiteral("camera.jpg"), MakeJpeg(spec));
        QString const tiff = Path(QStringLiteral("copy.tif"));
        QString const tiffAgain = Path(QStringLiteral("again.tif"));
        QString const jpeg = Path(QStringLiteral("again.jpg"));
        ImageIO io;
        io.ReadImage(source);
        io.WriteImage(source, tiff, io.InputBuffer(), 0.9f);
        // The same object now takes the first TIFF as its source, so the next two copies can only
        // get the camera tags from what that TIFF stored. The chain covers JPEG to TIFF, TIFF to
        // TIFF and TIFF to JPEG.
        io.ReadImage(tiff);
        io.WriteImage(tiff, tiffAgain, io.InputBuffer(), 0.9f);
        io.WriteImage(tiff, jpeg, io.InputBuffer(), 0.9f);
        for (QString const& copy : {tiff, tiffAgain}) {
            EXPECT_EQ(TiffMake(copy), "VelmoCamera") << bigEndian << copy.toStdString();
            EXPECT_EQ(TiffGpsLatitudeRef(copy), "N") << bigEndian << copy.toStdString();
            // The samples are compared with the first TIFF and not with the JPEG, as TIFF to TIFF
            // must not change a single one.
            EXPECT_EQ(TiffSamples(copy), TiffSamples(tiff)) << bigEndian;
        }
        std::string const packet = PacketOf(jpeg);
        EXPECT_EQ(XmpText(packet, NS_TIFF, "Make"), "VelmoCamera") << bigEndian;
    }
}

TEST_F(WriteTest, APhotoWithoutProfileIsWrittenInSRgb) {
    QString const source = Put(QStringLiteral("plain.jpg"), MakeJpeg(JpegSpec()));
    ImageIO io;
    io.ReadImage(source);
    // An empty profile asks for the default one. The next check matters because two empty results
    // would also be equal.
    EXPECT_EQ(io.ColorProfile(), UsableRgbProfile(QByteArray()));
    EXPECT_FALSE(io.ColorProfile().isEmpty());
    QString const copy = Path(QStringLiteral("copy.jpg"));
    io.WriteImage(source, copy, io.InputBuffer(), 0.9f);
    ImageIO again;
    again.ReadImage(copy);
    EXPECT_EQ(again.SourceProperties().iccProfile, io.ColorProfile());
    std::string const packet = EmbeddedXmp(copy);
    EXPECT_EQ(XmpText(packet, NS_XAP, "CreatorTool"), "Tarnwick Velmo");
    EXPECT_EQ(XmpText(packet, NS_TIFF, "Orientation"), "1");
}

// Nothing of the clock reaches a written file: the sRGB profile carries a
// fixed date rather than the moment it was made, and the same photo saved
// again in a later second gives the same bytes.
TEST_F(WriteTest, TheSamePhotoSavedLaterGivesTheSameFile) {
    QString const source = Put(QStringLiteral("plain.jpg"), MakeJpeg(JpegSpec()));
    for (QString const& suffix : {QStringLiteral("jpg"), QStringLiteral("tif")}) {
        // Each save reads the source into a new ImageIO, so equal files cannot come from state
        // left by the first save.
        auto const save = [&](QString const& name) {
            ImageIO io;
            io.ReadImage(source);
            io.WriteImage(source, Path(name), io.InputBuffer(), 0.9f);
            return ReadFile(Path(name));
        };
        QByteArray const first = save(QStringLiteral("first.") + suffix);
        // The second is noted after the first save has finished. Waiting until the clock has gone
        // past it guarantees that the two saves fall in different seconds, as a shorter wait might
        // not.
        qint64 const second = QDateTime::currentSecsSinceEpoch();
        ASSERT_TRUE(WaitUntil([second] { return QDateTime::currentSecsSinceEpoch() > second; }));
        EXPECT_EQ(save(QStringLiteral("again.") + suffix), first) << suffix.toStdString();
        ImageIO again;
        again.ReadImage(Path(QStringLiteral("first.") + suffix));
        QByteArray const profile = again.SourceProperties().iccProfile;
        // The handle closes the profile on each way out, including the early return of a failed
        // ASSERT below.
        std::unique_ptr<void, decltype(&cmsCloseProfile)> const handle(
            cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size())),
            cmsCloseProfile);
        ASSERT_TRUE(handle) << suffix.toStdString();
        std::tm made{};
        ASSERT_TRUE(cmsGetHeaderCreationDateTime(handle.get(), &made));
        // A tm counts years from 1900 and months from 0, so January 2000 arrives as 100 and 0.
        // Both times are taken as UTC so that the machine's time zone cannot shift the date.
        EXPECT_EQ(QDateTime(QDate(made.tm_year + 1900, made.tm_mon + 1, made.tm_mday),
                            QTime(made.tm_hour, made.tm_min, made.tm_sec), Qt::UTC),
                  QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC))
            << suffix.toStdString();
    }
}

TEST_F(WriteTest, APhotoKeepsNothingOfThePhotoReadBefore) {
    JpegSpec rich;
    rich.xmp = XmpPacket("Harbour", 0);
    rich.exif = ExifBlock(1);
    rich.icc = WideGamutProfile(0);
    QString const first = Put(QStringLiteral("first.jpg"), MakeJpeg(rich));
    QString const second = Put(QStringLiteral("second.jpg"), MakeJpeg(JpegSpec()));
    // One object reads both photos on purpose: a packet, Exif block or profile that the second
    // read did not clear would end up in the second photo's copy.
    ImageIO io;
    io.ReadImage(first);
    io.ReadImage(second);
    QString const copy = Path(QStringLiteral("copy.jpg"));
    io.WriteImage(second, copy, io.InputBuffer(), 0.9f);
    // A title that is absent reads as empty text, which is what the plain second photo must give.
    EXPECT_EQ(XmpText(PacketOf(copy), NS_DC, "title[1]"), "");
    ImageIO again;
    again.ReadImage(copy);
    EXPECT_TRUE(again.SourceProperties().exif.isEmpty());
    EXPECT_EQ(again.ColorProfile(), UsableRgbProfile(QByteArray()));
}

TEST_F(WriteTest, JpegQualityIsSixTenthsOfTheCallers) {
    QString const source = Put(QStringLiteral("plain.jpg"), MakeJpeg(JpegSpec()));
    ImageIO io;
    io.ReadImage(source);
    QString const copy = Path(QStringLiteral("copy.jpg"));
    io.WriteImage(source, copy, io.InputBuffer(), 0.9f);
    // The caller's 0.9 times 0.6 is 0.54, which is quality 54 on JPEG's scale of 100. The file
    // does not store that number, so the quantisation table it leads to is compared instead.
    EXPECT_EQ(LuminanceTable(ReadFile(copy)), LuminanceTableAtQuality(54));
}

TEST_F(WriteTest, TheOutputBufferIsWrittenWhenNoBufferIsGiven) {
    QString const source = Put(QStringLiteral("plain.tif"), MakeTiff(TiffSpec()));
    ImageIO io;
    // Before a read there is no size to make a buffer for, so the result is null.
    EXPECT_FALSE(io.GetoutputZkImageBuffer());
    io.ReadImage(source);
    std::shared_ptr<ZkImageBuffer> const output = io.GetoutputZkImageBuffer();
    ASSERT_TRUE(output);
    EXPECT_EQ(output->bounds, io.InputBuffer()->bounds);
    // Asking again must give the same buffer, or pixels drawn into one would be missing from the
    // one that is written.
    EXPECT_EQ(output.get(), io.GetoutputZkImageBuffer().get());
    output->CopyFrom(output->bounds, *io.InputBuffer());
    // One changed sample tells the buffers apart: the copy must start with 7, whereas the input
    // buffer would give the source's own value.
    output->PixelAddress(0, 0)[0] = 7;
    QString const copy = Path(QStringLiteral("copy.tif"));
    io.WriteImage(source, copy, nullptr, 0.9f);
    std::vector<std::uint16_t> expected = TiffSamples(source);
    expected[0] = 7;
    EXPECT_EQ(TiffSamples(copy), expected);
}

// The failures of a write, and that the target and its folder stay as they were.
class FailedWriteTest : public PhotoFileTest {
protected:
    // The base set-up runs first because Put already uses the fixture's folder. Reading the source
    // here means that later writes through io fail because of their target and not for want of a
    // photo.
    void SetUp() override {
        PhotoFileTest::SetUp();
        source = Put(QStringLiteral("source.jpg"), MakeJpeg(JpegSpec()));
        original = ReadFile(source);
        io.ReadImage(source);
    }
    // Writes over the source and gives the failure's message.
    QString WriteFailure(QString const& target) {
        // Empty text means that the write succeeded. Only ImageIOException is caught, so any other
        // exception is reported by the test framework as a failure.
        try {
            io.WriteImage(source, target, io.InputBuffer(), 0.9f);
        } catch (ImageIOException const& e) {
            return e.message;
        }
        return QString();
    }
    void ExpectUntouched() {
        EXPECT_EQ(ReadFile(source), original);
        // The source must be the only file in the folder, so a half-written or temporary file left
        // behind fails the check too.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"source.jpg"});
    }

    QString source;
    QByteArray original;
    ImageIO io;
};

TEST_F(FailedWriteTest, AFullDiskLeavesTheOriginal) {
    // By default this signal ends the process when a file grows past the limit. Ignored, it lets
    // the write return an error as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 256;
    setrlimit(RLIMIT_FSIZE, &small);
    QString const message = WriteFailure(source);
    // The limit holds for the whole process, so it is lifted before any check runs and might need
    // to write a report.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(message.startsWith(QStringLiteral(
        "Unable to write image. Please make sure it is not open in another application.")))
        << message.toStdString();
    ExpectUntouched();
}

TEST_F(FailedWriteTest, AReadOnlyFolderLeavesTheOriginal) {
    if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind root";
    // The folder can still be listed and entered, but no file can be created in it. The source
    // itself stays writable, so a failure shows that the writer needs to make a new entry in the
    // folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString const message = WriteFailure(source);
    // Write permission returns before the checks, so that the folder can be emptied afterwards
    // even when one of them fails.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(message.isEmpty());
    ExpectUntouched();
}

TEST_F(FailedWriteTest, RefusedTargetsGiveTheirMessages) {
    EXPECT_EQ(WriteFailure(Path(QStringLiteral("copy.png"))),
              QStringLiteral("Unsupported image format."));
    // The system's reason is added after the fixed sentence, so the user learns that the folder is
    // missing.
    EXPECT_EQ(WriteFailure(Path(QStringLiteral("no/such/folder/copy.jpg"))),
              QStringLiteral("Unable to write image. Please make sure it is not open in another "
                             "application. No such file or directory"));
    // The buffer passed in is valid, but this object has read no photo and so has no colour
    // profile to write with.
    ImageIO unread;
    try {
        unread.WriteImage(source, source, io.InputBuffer(), 0.9f);
        // Without this line a write that threw nothing would skip the catch block and pass
        // unnoticed.
        ADD_FAILURE() << "a write before any read succeeded";
    } catch (ImageIOException const& e) {
        EXPECT_EQ(e.message, QStringLiteral("Unable to write image. Please make sure it is not "
                                            "open in another application. Unable to get "
                                            "colorspace."));
    }
    ExpectUntouched();
}

TEST_F(FailedWriteTest, AnOverwrittenPhotoKeepsItsPermissions) {
    QFile::setPermissions(
        source, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // This write has to succeed, and writing may put a new file in the source's place. Such a file
    // would start with default permissions unless the old ones were carried over.
    EXPECT_EQ(WriteFailure(source), QString());
    QFileDevice::Permissions const kept =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    // QFile also reports what the current user may do, in separate bits that depend on who runs
    // the test. The mask keeps the nine owner, group and other bits, so that both a lost and an
    // added permission show.
    QFileDevice::Permissions const unixBits =
        kept | QFileDevice::ExeOwner | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(source) & unixBits, kept);
}

}  // namespace
}  // namespace velmo::test
