// Pictures in one scratch file are read back by any rectangle of their own,
// and never by one reaching beyond them, where the next picture lies.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <vector>

#include "platform/ScratchPictures.h"

namespace {

using platform::ScratchPictures;

// A picture of width x height pixels of 3 bytes, byte i of it first + i.
ScratchPictures::Place Write(ScratchPictures& pictures, int width, int height, bool byColumns,
                             unsigned char first) {
    ScratchPictures::Writer writer(pictures, width, height, 3, byColumns);
    EXPECT_TRUE(writer.Opened());
    std::vector<unsigned char> row(std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            row[i] = static_cast<unsigned char>(first + y * row.size() + i);
        }
        EXPECT_TRUE(writer.Push(row.data()));
    }
    ScratchPictures::Place place;
    EXPECT_TRUE(writer.Finish(place));
    return place;
}

TEST(ScratchPictures, ARectangleBeyondThePictureIsNotRead) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ScratchPictures pictures(folder.path());
    for (bool const byColumns : {false, true}) {
        SCOPED_TRACE(byColumns ? "by columns" : "by rows");
        ScratchPictures::Place const first = Write(pictures, 5, 3, byColumns, 0);
        ScratchPictures::Place const second = Write(pictures, 4, 2, byColumns, 100);
        std::vector<unsigned char> out(5 * 3 * 3, 7);
        ASSERT_TRUE(pictures.Read(first, 1, 2, 4, 3, out.data(), 9));
        EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 9),
                  (std::vector<unsigned char>{33, 34, 35, 36, 37, 38, 39, 40, 41}));
        ASSERT_TRUE(pictures.Read(second, 0, 1, 1, 2, out.data(), 3));
        EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 3),
                  (std::vector<unsigned char>{112, 113, 114}));
        struct Beyond {
            int left, top, right, bottom;
        };
        for (Beyond const b : {Beyond{0, 0, 6, 1}, Beyond{0, 2, 5, 4}, Beyond{-1, 0, 2, 1},
                               Beyond{0, -1, 2, 1}, Beyond{4, 3, 5, 4}}) {
            SCOPED_TRACE(testing::Message()
                         << b.left << "," << b.top << " " << b.right << "," << b.bottom);
            EXPECT_FALSE(pictures.Read(first, b.left, b.top, b.right, b.bottom, out.data(), 18));
        }
        // A place no picture was written to has no pixels.
        EXPECT_FALSE(pictures.Read(ScratchPictures::Place{}, 0, 0, 1, 1, out.data(), 3));
    }
}

}  // namespace
