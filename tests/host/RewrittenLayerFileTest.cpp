// A layer picture's file written after its header was read, as a render
// reads it: the header first, by which its memory is counted, then its
// rows, the header handed to the decoder. Written meanwhile, in place or by
// a rename, the file gives rows of the size and form its header told, or
// none: never a row of another width, more rows than it told, nor a picture
// that holds more whole than the header counted.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "host/LayerPictureFile.h"
#include "host/PhotoFiles.h"
#include "imaging/HostMemory.h"
#include "support/AddressSpaceMapped.h"
#include "support/NoisyPicture.h"
#include "support/PictureKinds.h"
#include "support/RleBitmap.h"

namespace velmo::test {
namespace {

// What a decode handed on: the size and channels it started with, and its
// rows' samples.
struct Handed {
    bool started = false;
    int width = 0;
    int height = 0;
    int channels = 0;
    int rows = 0;
    std::vector<unsigned char> samples;
};

// An icon whose one picture is the PNG file's bytes.
QByteArray IconOf(QByteArray const& png, int width, int height) {
    QByteArray icon(22, '\0');
    auto* const at = reinterpret_cast<uchar*>(icon.data());
    qToLittleEndian<quint16>(1, at + 2);
    qToLittleEndian<quint16>(1, at + 4);
    at[6] = uchar(width);
    at[7] = uchar(height);
    qToLittleEndian<quint16>(1, at + 10);
    qToLittleEndian<quint16>(32, at + 12);
    qToLittleEndian<quint32>(quint32(png.size()), at + 14);
    qToLittleEndian<quint32>(22, at + 18);
    return icon + png;
}

// An XPM of the size, its pixels `colours` colours of RGB, the first clear
// where asked.
QByteArray XpmOf(int width, int height, int colours, bool clear = false) {
    QByteArray xpm = QByteArray("/* XPM */\nstatic char *p[] = {\n\"") + QByteArray::number(width) +
                     ' ' + QByteArray::number(height) + ' ' + QByteArray::number(colours) +
                     " 4\",\n";
    for (int i = 0; i < colours; ++i) {
        QString const colour =
            clear && i == 0
                ? QStringLiteral("None")
                : QStringLiteral("#%1").arg((i * 2654435761u) & 0xffffffu, 6, 16, QLatin1Char('0'));
        xpm +=
            QStringLiteral("\"%1 c %2\",\n").arg(i, 4, 16, QLatin1Char('0')).arg(colour).toLatin1();
    }
    for (int y = 0; y < height; ++y) {
        xpm += '"';
        for (int x = 0; x < width; ++x) {
            xpm += QByteArray::number((y * width + x) % colours + 0x10000, 16).right(4);
        }
        xpm += "\",\n";
    }
    return xpm + "};\n";
}

// Under an address-space limit of what the process maps and a little more,
// decodes the picture at `path` after its header was read and the file at
// `written` was renamed over it: 0 where it is refused, 1 where it is drawn,
// 2 where memory ran short, 3 for any other failure.
[[noreturn]] void DecodeRenamedUnderALimit(QString const& path, QString const& written) {
    LayerPictureHeader const header = ReadLayerPictureHeader(path);
    host_trim();
    rlimit const cap{.rlim_cur = test_support::AddressSpaceMapped() + (std::size_t{32} << 20),
                     .rlim_max = RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(4);
    if (std::rename(QFile::encodeName(written), QFile::encodeName(path)) != 0) _exit(5);
    LayerPictureRows rows;
    rows.header = &header.shape;
    rows.start = [](int, int, PixelOrganization const&) {};
    rows.row = [](unsigned char const*) {};
    try {
        _exit(DecodeLayerPicture(path, 1, 1, rows) ? 1 : 0);
    } catch (std::bad_alloc const&) {
        _exit(2);
    } catch (...) {
        _exit(3);
    }
}

class RewrittenLayerFileTest : public PhotoFileTest {
protected:
    static QByteArray Bytes(QString const& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The file of the kind, of a noisy picture of the seed.
    QByteArray Written(PictureKind kind, int width, int height, unsigned seed) {
        QString const path = Path(QStringLiteral("written.%1").arg(SuffixOf(kind)));
        EXPECT_TRUE(
            WritePicture(path, kind, NoisyPicture(width, height, QImage::Format_ARGB32, seed)));
        return Bytes(path);
    }

    // A PNG of RGBA samples, interlaced or not.
    QByteArray Png(int width, int height, bool interlaced) {
        QString const path = Path(QStringLiteral("written.png"));
        PngSpec spec{"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, interlaced};
        EXPECT_TRUE(WritePng(path, spec, width, height, 5));
        return Bytes(path);
    }

    // The file at path read as a render reads it, `change` run after its
    // header is read and before its rows where `atRow` is 0, else as that
    // row is handed on; its header as read, and what was handed on, none
    // where the decode failed. Whatever was handed on is of the header's
    // size (its reduction's, for a JPEG) and channels.
    std::optional<Handed> Read(QString const& path, std::function<void()> const& change, int atRow,
                               LayerPictureHeader* told = nullptr) {
        LayerPictureHeader const header = ReadLayerPictureHeader(path);
        if (told) *told = header;
        EXPECT_TRUE(header.IsPicture());
        LayerPictureShape const& shape = header.shape;
        if (atRow == 0) change();
        Handed handed;
        LayerPictureRows rows;
        rows.header = &shape;
        rows.start = [&](int width, int height, PixelOrganization const& layout) {
            EXPECT_FALSE(handed.started);
            // A JPEG's decoder reduces it to the least eighth asked for.
            if (!shape.reducible) {
                EXPECT_EQ(width, shape.width);
                EXPECT_EQ(height, shape.height);
            }
            EXPECT_EQ(layout.totalChannels, shape.Channels());
            handed = {true, width, height, layout.totalChannels, 0, {}};
        };
        rows.row = [&](unsigned char const* row) {
            EXPECT_TRUE(handed.started);
            EXPECT_LT(handed.rows, handed.height);
            handed.samples.insert(handed.samples.end(), row,
                                  row + std::size_t(handed.width) * std::size_t(handed.channels));
            if (++handed.rows == atRow) change();
        };
        if (!DecodeLayerPicture(path, 1, 1, rows)) return std::nullopt;
        EXPECT_EQ(handed.rows, handed.height);
        return handed;
    }
};

// Written since its header was read as a picture of the same size and form
// that holds more whole than the header counted, a file is refused before
// its decoder holds it (a progressive JPEG's blocks, an interlaced GIF's lines, an interlaced PNG's
// samples, a larger XPM table, an RLE bitmap's indices); one of other
// channels, before a layer takes rows wider than it counted.
TEST_F(RewrittenLayerFileTest, AFileWrittenAsOneThatHoldsMoreIsRefused) {
    struct Case {
        char const* what;
        QString name;
        QByteArray read;
        QByteArray written;
        // Of the same channels, so that only what it holds whole refuses it.
        bool sameForm = true;
    };
    int const w = 96;
    int const h = 64;
    QImage grayRows(1024, 1024, QImage::Format_Grayscale8);
    grayRows.fill(9);
    QString const bmp = Path(QStringLiteral("rows.bmp"));
    ASSERT_TRUE(grayRows.save(bmp));
    JpegSpec baseline;
    baseline.width = w;
    baseline.height = h;
    JpegSpec progressive = baseline;
    progressive.progressive = true;
    std::vector<Case> const cases = {
        {"JPEG, then progressive", "p.jpg", MakeJpeg(baseline), MakeJpeg(progressive)},
        {"GIF, then interlaced", "p.gif", Written(PictureKind::kGif, w, h, 1),
         Written(PictureKind::kInterlacedGif, w, h, 1)},
        {"PNG, then interlaced", "p.png", Png(w, h, false), Png(w, h, true)},
        {"icon of a PNG, then of an interlaced one", "p.ico", IconOf(Png(w, h, false), w, h),
         IconOf(Png(w, h, true), w, h)},
        {"XPM of 2 colours, then of 4,096", "p.xpm", XpmOf(w, h, 2), XpmOf(w, h, 4096)},
        {"BMP of rows, then RLE", "p.bmp", Bytes(bmp), RleBitmap()},
        {"PGM, then PPM", "p.pgm", Written(PictureKind::kPgm, w, h, 1),
         Written(PictureKind::kPpm, w, h, 1), false},
        {"XPM of RGB, then of RGBA", "c.xpm", XpmOf(w, h, 2), XpmOf(w, h, 2, true), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QString const path = Put(c.name, c.read);
        LayerPictureHeader told;
        ASSERT_TRUE(Read(
            path, [] {}, 0, &told))
            << "unchanged, it is read";
        QString const written = Put("written-" + c.name, c.written);
        LayerPictureHeader const now = ReadLayerPictureHeader(written);
        ASSERT_TRUE(now.IsPicture()) << "it is a picture itself";
        EXPECT_EQ(now.shape.width, told.shape.width);
        EXPECT_EQ(now.shape.height, told.shape.height);
        EXPECT_EQ(now.shape.Channels() == told.shape.Channels(), c.sameForm);
        EXPECT_FALSE(Read(
            path, [&] { std::rename(QFile::encodeName(written), QFile::encodeName(path)); }, 0));
    }
}

// Grown, cut short, damaged in its middle or replaced by a picture of
// another kind and size, after its header is read or as its rows are: the
// rows handed on are of its header's size and form (Read checks them), no
// more than it told, and those of a file grown after its header are its
// own.
TEST_F(RewrittenLayerFileTest, AFileChangedAsItIsReadGivesTheRowsItsHeaderToldOrNone) {
    struct Change {
        char const* what;
        std::function<void(QString const& path, QByteArray const& bytes)> make;
        // Whether rows read from the header on are the file's as it was.
        bool keepsItsRows;
    };
    QString const other = Put("other.ppm", Written(PictureKind::kPpm, 33, 250, 9));
    std::vector<Change> const changes = {
        {"grown",
         [](QString const& path, QByteArray const&) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write(QByteArray(5000, '\x7f'));
         },
         true},
        {"cut to half",
         [](QString const& path, QByteArray const& bytes) {
             QFile::resize(path, bytes.size() / 2);
         },
         false},
        {"cut to its first bytes",
         [](QString const& path, QByteArray const&) { QFile::resize(path, 12); }, false},
        {"changed in its middle",
         [](QString const& path, QByteArray const& bytes) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.seek(bytes.size() / 3);
             file.write(QByteArray(bytes.size() / 3, '\xff'));
         },
         false},
        {"replaced by another kind and size",
         [&](QString const& path, QByteArray const&) {
             QFile::remove(path);
             QFile::copy(other, path);
         },
         false},
    };
    for (PictureKind const kind :
         {PictureKind::kGif, PictureKind::kInterlacedGif, PictureKind::kPgm, PictureKind::kPpm,
          PictureKind::kXpm, PictureKind::kIcon}) {
        QByteArray const bytes = Written(kind, 70, 40, 3);
        QString const path = Path(QStringLiteral("changed.%1").arg(SuffixOf(kind)));
        for (Change const& change : changes) {
            for (int const atRow : {0, 3}) {
                SCOPED_TRACE(testing::Message()
                             << NameOf(kind) << ", " << change.what << " at row " << atRow);
                Put(QFileInfo(path).fileName(), bytes);
                std::optional<Handed> const unchanged = Read(
                    path, [] {}, 0);
                ASSERT_TRUE(unchanged);
                std::optional<Handed> const read = Read(
                    path, [&] { change.make(path, bytes); }, atRow);
                if (change.keepsItsRows) {
                    ASSERT_TRUE(read);
                    EXPECT_EQ(read->samples, unchanged->samples);
                }
            }
        }
    }
}

// A JPEG of one scan, written since its header was read as a progressive
// one of the same size, is refused before its decoder makes the arrays of
// every block: those were not counted, and under a limit that leaves room
// for the picture as it was they ran out of memory.
TEST_F(RewrittenLayerFileTest, AJpegWrittenAsAProgressiveOneIsRefusedBeforeItsBlocksAreHeld) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map their own shadows beside every mapping";
#else
    JpegSpec baseline;
    baseline.width = 4000;
    baseline.height = 4000;
    baseline.quadrants = true;
    JpegSpec progressive = baseline;
    progressive.progressive = true;
    QString const path = Put("p.jpg", MakeJpeg(baseline));
    QString const written = Put("written.jpg", MakeJpeg(progressive));
    std::string const style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DecodeRenamedUnderALimit(path, written), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
#endif
}

}  // namespace
}  // namespace velmo::test
