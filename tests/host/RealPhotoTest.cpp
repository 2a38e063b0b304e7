/*
 * Copies up to two installed wallpaper JPEGs through ImageIO, once as JPEG and once as TIFF, and
 * reads each copy back with a fresh ImageIO. Both copies must keep the bounds and the colour
 * profile; EXIF is compared for the JPEG alone, and sampled pixel rows for the TIFF alone.
 */
#include <QDir>

#include "host/ImageIO.h"
#include "host/PhotoFiles.h"

namespace velmo::test {
namespace {

using RealPhotoTest = PhotoFileTest;

QStringList RealPhotos() {
    QDir const folder(QStringLiteral("/usr/share/backgrounds/mate/nature"));
    QStringList photos;
    for (QString const& name :
         folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
        photos << folder.filePath(name);
    }
    // Fewer than two files give a shorter list, and a missing folder an empty one, which the test
    // reports as a failure rather than passing with nothing checked.
    return photos.mid(0, 2);
}

TEST_F(RealPhotoTest, CameraPhotosSurviveACopy) {
    QStringList const photos = RealPhotos();
    ASSERT_FALSE(photos.isEmpty()) << "mate-backgrounds is not installed";
    for (QString const& photo : photos) {
        ImageIO io;
        io.ReadImage(photo);
        ZkImageBuffer const& pixels = *io.InputBuffer();
        EXPECT_GT(pixels.bounds.Width(), 1000) << photo.toStdString();
        EXPECT_EQ(pixels.channels, 3);
        for (QString const& name : {QStringLiteral("copy.jpg"), QStringLiteral("copy.tif")}) {
            QString const copy = Path(name);
            io.WriteImage(photo, copy, io.InputBuffer(), 0.9f);
            ImageIO again;
            again.ReadImage(copy);
            EXPECT_EQ(again.InputBuffer()->bounds, pixels.bounds) << name.toStdString();
            EXPECT_EQ(again.ColorProfile(), io.ColorProfile()) << name.toStdString();
            if (name.endsWith(QLatin1String("jpg"))) {
                EXPECT_EQ(again.SourceProperties().exif, io.SourceProperties().exif);
            }
        }
        // A lossless copy keeps every pixel.
        ImageIO tiff;
        // Each photo writes over the same two names, so this has to read the TIFF before the next
        // photo replaces it.
        tiff.ReadImage(Path(QStringLiteral("copy.tif")));
        // Rows 0, 97, 194 and so on stand for the whole picture.
        for (int y = 0; y < pixels.bounds.Height(); y += 97) {
            ASSERT_EQ(
                QByteArray(reinterpret_cast<char const*>(pixels.PixelAddress(0, y)),
                           pixels.bounds.Width() * 3),
                QByteArray(reinterpret_cast<char const*>(tiff.InputBuffer()->PixelAddress(0, y)),
                           pixels.bounds.Width() * 3));
        }
    }
}

}  // namespace
}  // namespace velmo::test
