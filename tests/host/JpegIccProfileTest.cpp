// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "PhotoFiles.h"
#include "host/JpegCodec.h"

namespace {

// libjpeg requires that error_exit does not return, and its default ends the process. Throwing
// instead leaves the failure to the one test that met it.
[[noreturn]] void Fail(j_common_ptr) {
    throw std::runtime_error("libjpeg failed to read a test file");
}

QByteArray Segment(int marker, QByteArray const& body) {
    // The length counts its own two bytes but not the marker's two, and is stored high byte first.
    // A body may have at most 65533 bytes, which gives 65535.
    int const length = int(body.size()) + 2;
    QByteArray segment(4, '\xff');
    segment[1] = char(marker);
    segment[2] = char(length >> 8);
    segment[3] = char(length & 0xff);
    return segment + body;
}

QByteArray App2(QByteArray const& body) {
    return Segment(0xe2, body);
}

// The profile's bytes, distinct at every place within a piece.
QByteArray ProfileBytes(int size, int seed = 0) {
    QByteArray bytes(size, '\0');
    // The term i / 251 keeps the bytes from repeating every 256: with seed 1, byte 0 is 31 and
    // byte 256 is 32. The seed makes pieces start differently, so a wrong order shows.
    for (int i = 0; i < size; ++i) bytes[i] = char((i * 7 + seed * 31 + i / 251) & 0xff);
    return bytes;
}

QByteArray Piece(int number, int count, QByteArray const& bytes) {
    // The explicit 12 keeps the zero that ends the signature. With number and count the header
    // takes 14 bytes, so the 65519 bytes of kB fill a segment to its limit.
    return App2(QByteArray("ICC_PROFILE\0", 12) + char(number) + char(count) + bytes);
}

QByteArray const kA = ProfileBytes(300, 1);
QByteArray const kB = ProfileBytes(65519, 2);
QByteArray const kC = ProfileBytes(17, 3);

// The test photo with the segments right after its start.
QByteArray PhotoWith(QByteArray const& segments) {
    QByteArray const photo = velmo::test::MakeJpeg(velmo::test::JpegSpec());
    // The first two bytes are the start-of-image marker, which has to stay in front.
    return photo.left(2) + segments + photo.mid(2);
}

// The profile as libjpeg puts it together from the markers it saved.
QByteArray LibjpegProfile(QByteArray const& file) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // The error handlers go in before the decompressor is created, since creating it can already
    // report an error.
    info.err = jpeg_std_error(&errors);
    errors.error_exit = Fail;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<unsigned char const*>(file.constData()),
                 static_cast<unsigned long>(file.size()));
    // Has to be asked for before the header is read, or the APP2 segments are skipped and no
    // profile can be found. The limit of 0xffff keeps even the longest segment whole.
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xffff);
    jpeg_read_header(&info, TRUE);
    JOCTET* data = nullptr;
    unsigned int size = 0;
    QByteArray profile;
    if (jpeg_read_icc_profile(&info, &data, &size)) {
        // Copies the bytes, because libjpeg allocated them with malloc and leaves freeing them to
        // the caller.
        profile = QByteArray(reinterpret_cast<char const*>(data), qsizetype(size));
        std::free(data);
    }
    jpeg_destroy_decompress(&info);
    return profile;
}

struct IccCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    std::string name;
    QByteArray segments;
    // Empty where the photo has no profile.
    QByteArray profile;
    // Whether libjpeg, which would take hours over a flood of markers,
    // reads the photo too.
    bool againstLibjpeg = true;
};

QByteArray Repeated(QByteArray const& segment, int times) {
    return segment.repeated(times);
}

std::vector<IccCase> Cases() {
    QByteArray const emptyApp2 = App2({});
    // A missing, repeated or out-of-range number, or counts that disagree, cost the photo its
    // whole profile, not just a piece. An empty piece only adds nothing: kA and kC remain, 317
    // bytes. APP2 segments with a cut or different signature, or one byte short of the 14-byte
    // header, are passed over as not being pieces.
    return {
        {"OnePiece", Piece(1, 1, kA), kA},
        {"PiecesInOrder", Piece(1, 3, kA) + Piece(2, 3, kB) + Piece(3, 3, kC), kA + kB + kC},
        {"PiecesOutOfOrder", Piece(3, 3, kC) + Piece(1, 3, kA) + Piece(2, 3, kB), kA + kB + kC},
        {"PieceMissing", Piece(1, 3, kA) + Piece(3, 3, kC), {}},
        {"PieceTwice", Piece(1, 2, kA) + Piece(2, 2, kB) + Piece(2, 2, kB), {}},
        {"OnePieceTwice", Piece(1, 1, kA) + Piece(1, 1, kA), {}},
        {"CountsDiffer", Piece(1, 2, kA) + Piece(2, 3, kB), {}},
        {"CountZero", Piece(0, 0, kA), {}},
        {"NumberZero", Piece(0, 1, kA) + Piece(1, 1, kA), {}},
        {"NumberPastCount", Piece(1, 2, kA) + Piece(3, 2, kB), {}},
        {"CountZeroAfterPieces", Piece(1, 1, kA) + Piece(1, 0, kB), {}},
        {"EmptyPiece", Piece(1, 3, kA) + Piece(2, 3, {}) + Piece(3, 3, kC), kA + kC},
        {"OnlyEmptyPieces", Piece(1, 2, {}) + Piece(2, 2, {}), {}},
        {"OtherApp2Mixed",
         App2(QByteArray("MPF\0II*\0", 8)) + Piece(2, 2, kB) + emptyApp2 +
             App2(QByteArray("ICC_PROFILE\0\x01", 13)) + App2("ICC_PROFILE") +
             App2(QByteArray("ICC_PROFILF\0\x01\x01", 14)) + Piece(1, 2, kA),
         kA + kB},
        {"SignatureInOtherMarkers",
         Segment(0xe1, QByteArray("ICC_PROFILE\0\x01\x01", 14) + kC) +
             Segment(0xfe, QByteArray("ICC_PROFILE\0\x01\x01", 14) + kC) + Piece(1, 1, kA),
         kA},
        {"LengthCountingNotItself",
         QByteArray("\xff\xe2\x00\x01", 4) + Piece(1, 2, kA) + QByteArray("\xff\xe2\x00\x00", 4) +
             Piece(2, 2, kB),
         kA + kB},
        {"FillBytesAndStrayBytes",
         QByteArray("\xff\xff\xff", 3) + Piece(1, 2, kA) + QByteArray("ab\xff\x00", 4) +
             Piece(2, 2, kB),
         kA + kB},
        {"ManyEmptyApp2", Repeated(emptyApp2, 1000) + Piece(1, 1, kA), kA},
        {"MillionEmptyApp2", Repeated(emptyApp2, 1000000) + Piece(1, 1, kA), kA, false},
        {"MillionEmptyApp2Alone", Repeated(emptyApp2, 1000000), {}, false},
    };
}

class JpegIccProfileTest : public testing::TestWithParam<IccCase> {};

// The profile a photo is read with is the one libjpeg puts together from
// the same markers, byte for byte, or none where libjpeg finds none.
TEST_P(JpegIccProfileTest, ReadAsLibjpegReadsIt) {
    QByteArray const file = PhotoWith(GetParam().segments);
    EXPECT_EQ(DecodeJpeg(file).properties.iccProfile, GetParam().profile);
    if (GetParam().againstLibjpeg) {
        // Holds the table's own expectation against libjpeg, so that a wrong entry cannot pass
        // unnoticed.
        EXPECT_EQ(LibjpegProfile(file), GetParam().profile);
    }
}

INSTANTIATE_TEST_SUITE_P(IccMarkers, JpegIccProfileTest, testing::ValuesIn(Cases()),
                         [](auto const& info) { return info.param.name; });

}  // namespace
