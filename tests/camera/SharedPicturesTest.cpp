// The camera's pictures and the filter dialog's share one resource tree, so
// each name must lead to one picture only, whatever order the trees load in.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <ostream>

namespace {

struct PictureCase {
    char const* name;
    QSize size;
};

void PrintTo(PictureCase const& c, std::ostream* out) {
    *out << c.name;
}

class SharedPicturesTest : public testing::TestWithParam<PictureCase> {};

TEST_P(SharedPicturesTest, EachNameLoadsThePictureMadeForItsUser) {
    QImage const picture(QString::fromLatin1(GetParam().name));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SharedPicturesTest,
                         testing::Values(
                             // The base of every thumbnail in the camera's strips.
                             PictureCase{":/icons/thumbnail_transparent.png", QSize(16, 16)},
                             // The filter dialog's placeholder for a photo without a thumbnail.
                             PictureCase{":/icons/transparent.png", QSize(64, 64)}));

}  // namespace
