// The roads by which a person names photos: what is taken, and what a
// refused file is said to be.
#include <QBuffer>
#include <QDir>
#include <QImage>

#include "host/HostFixture.h"
#include "host/PhotoIntake.h"
#include "support/NamedPipe.h"
#include "support/OutputPath.h"

namespace velmo::test {
namespace {

using PhotoIntakeTest = HostTest;

QByteArray Png() {
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QString const kGray = QStringLiteral("a black-and-white (grayscale) photo, not a colour one.");
QString const kCmyk = QStringLiteral("a CMYK photo, as made for printing, not an RGB colour one.");

// Every named file is taken, or refused with a line that says what it is. A
// file that may be a damaged photo is taken, as one that is not there yet:
// opening it tells what is wrong.
TEST_F(PhotoIntakeTest, ANamedFileIsTakenOrToldWhatItIs) {
    JpegSpec gray;
    gray.components = 1;
    // Its frame header lies far behind its colour profile.
    JpegSpec grayBehindAProfile = gray;
    grayBehindAProfile.icc = QByteArray(300000, 'p');
    JpegSpec cmyk;
    cmyk.components = 4;
    QByteArray const jpeg = MakeJpeg(JpegSpec());
    struct Case {
        QString name;
        QByteArray bytes;
        QString refusal;  // empty: taken
    } const cases[] = {
        {"colour.jpg", jpeg, ""},
        {"Upper.JPEG", jpeg, ""},
        {"gray.jpg", MakeJpeg(gray), kGray},
        {"gray-behind-profile.jpg", MakeJpeg(grayBehindAProfile), kGray},
        {"cmyk.jpeg", MakeJpeg(cmyk), kCmyk},
        {"picture.png", Png(), "PNG image, not a JPEG photo."},
        {"scan.tif", MakeTiff(TiffSpec()), "TIFF image, not a JPEG photo."},
        {"photo.jfif", jpeg,
         "a JPEG photo, but only files whose names end in .jpg or .jpeg are opened."},
        {"png-inside.jpg", Png(), "PNG image, not a JPEG photo."},
        {"notes.jpg", "some words, no photo", "plain text document, not a JPEG photo."},
        // What the decoders may read, they are left to read; what may be a
        // damaged photo, to find damaged.
        {"empty.jpg", "", ""},
        {"tiff-inside.jpg", MakeTiff(TiffSpec()), ""},
        {"cut-short.jpg", jpeg.left(40), ""},
        {"unknown.jpg", QByteArray("\x01\x02\x03\x04\x05\xfe\x00\x07", 8), ""},
    };
    PhotoIntake intake;
    QStringList taken;
    QStringList refused;
    for (Case const& c : cases) {
        QString const path = Put(c.name, c.bytes);
        intake.TakeFile(path);
        if (c.refusal.isEmpty()) {
            taken << path;
        } else {
            refused << "'" + path + "': " + c.refusal;
        }
    }
    intake.TakeFile(Path("gone.jpg"));
    taken << Path("gone.jpg");
    intake.TakeFile(Path("gone.png"));
    refused << "'" + Path("gone.png") + "': there is no such file or folder.";
    EXPECT_EQ(intake.photos.join('\n').toStdString(), taken.join('\n').toStdString());
    EXPECT_EQ(intake.refused.join('\n').toStdString(), refused.join('\n').toStdString());
}

// A named pipe is refused whatever its name, without waiting for a writer.
TEST_F(PhotoIntakeTest, ANamedPipeIsRefusedWithoutWaiting) {
    NamedPipe const pipe(QStringLiteral("pipe.jpg"));
    ASSERT_TRUE(pipe.IsValid());
    PhotoIntake intake;
    EXPECT_TRUE(pipe.ReturnsUnaided([&] { intake.TakeNamed(pipe.Path()); }));
    EXPECT_TRUE(intake.photos.isEmpty());
    EXPECT_EQ(intake.refused,
              QStringList{"'" + pipe.Path() + "': a named pipe, not a photo file."});
}

// A folder may hold anything: only its JPEGs are looked at, and only those
// that are no colour photos are told of.
TEST_F(PhotoIntakeTest, AFolderGivesItsColourJpegsAndTellsOnlyOfItsOtherJpegs) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("album/sub"));
    JpegSpec gray;
    gray.components = 1;
    QString const a = Put("album/a.jpg", MakeJpeg(JpegSpec()));
    QString const grey = Put("album/b-gray.jpg", MakeJpeg(gray));
    Put("album/notes.txt", "a list");
    Put("album/picture.png", Png());
    QString const deep = Put("album/sub/c.jpeg", MakeJpeg(JpegSpec()));
    PhotoIntake intake;
    intake.TakeNamed(Path("album"));
    EXPECT_EQ(intake.photos, QStringList({a, deep}));
    EXPECT_EQ(intake.refused, QStringList{"'" + grey + "': " + kGray});
}

// The files not taken are told of in one box over the window they were named
// in, the photos taken are queued; a long list is cut short.
TEST_F(PhotoIntakeTest, TheFilesNotTakenAreToldOfInOneBox) {
    EXPECT_EQ(RefusedFilesText({}), QString());
    PhotoIntake intake;
    QString const photo = Jpeg("colour.jpg", 8, 8);
    intake.TakeFile(photo);
    intake.TakeFile(Put("picture.png", Png()));
    intake.RefuseAddress("https://example.org/photo.jpg");
    {
        ModalCloser closer(OutputPath("refused-files.png"));
        intake.HandTo(&host, nullptr);
        EXPECT_EQ(closer.closed, 1);
        EXPECT_EQ(closer.title, "Velmo");
        EXPECT_EQ(closer.text.toStdString(),
                  ("Velmo opens only colour photos in JPEG files, whose names end in .jpg or "
                   ".jpeg. These were not opened:\n\n'" +
                   Path("picture.png") +
                   "': PNG image, not a JPEG photo.\n'https://example.org/photo.jpg': not a "
                   "file on this computer.")
                      .toStdString());
    }
    ASSERT_EQ(host.NumberOfFiles(), 1);
    EXPECT_EQ(host.GetSourceImageAttributes(host.GetAllIDs()[0]).path, photo);

    QStringList many;
    for (int i = 0; i < 25; ++i) many << QString("'%1.png': PNG image, not a JPEG photo.").arg(i);
    QString const text = RefusedFilesText(many);
    EXPECT_TRUE(text.contains("'19.png'"));
    EXPECT_FALSE(text.contains("'20.png'"));
    EXPECT_TRUE(text.endsWith("\n... and 5 more.")) << text.toStdString();
}

}  // namespace
}  // namespace velmo::test
