#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include "host/ExifBlock.h"

namespace {

QByteArray CameraExif() {
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "VelmoCamera";
    exif["Exif.Image.Orientation"] = std::uint16_t(6);
    exif["Exif.Photo.PixelXDimension"] = std::uint32_t(32);
    exif["Exif.Photo.PixelYDimension"] = std::uint32_t(16);
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, nullptr, 0, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<char const*>(blob.data()), qsizetype(blob.size()));
}

std::string Tag(QByteArray const& block, char const* key) {
    Exiv2::ExifData data;
    Exiv2::ExifParser::decode(data, reinterpret_cast<Exiv2::byte const*>(block.constData()),
                              std::uint32_t(block.size()));
    auto const it = data.findKey(Exiv2::ExifKey(key));
    return it == data.end() ? std::string() : it->toString();
}

// The block handed in belongs to the photo that was read (and to every copy
// of it): an edit for one copy answers a new block and leaves that one alone,
// also when the new values fit where the old ones were.
TEST(ExifBlock, EditsLeaveTheGivenBlockAsItWas) {
    QByteArray const block = CameraExif();
    QByteArray const kept(block.constData(), block.size());
    QByteArray const edited = ExifForPixels(block, 1, 16, 32);
    EXPECT_EQ(block, kept);
    EXPECT_EQ(Tag(edited, "Exif.Image.Orientation"), "1");
    EXPECT_EQ(Tag(edited, "Exif.Photo.PixelXDimension"), "16");
    EXPECT_EQ(Tag(edited, "Exif.Photo.PixelYDimension"), "32");
    EXPECT_EQ(Tag(block, "Exif.Image.Orientation"), "6");

    QByteArray const turned = TurnedExif(block, 6);
    EXPECT_EQ(block, kept);
    EXPECT_EQ(Tag(turned, "Exif.Image.Make"), "VelmoCamera");
}

}  // namespace
