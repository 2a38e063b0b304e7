/*
 * Tests how a pyramid builds halved copies of a photo and which copy it hands out. Photo supplies
 * known pixels, initialize starts the build, and a QSignalSpy catches PyramidCompleted, which
 * Complete waits for. The tests then ask getImage or getMask for rectangles and expect the
 * smallest ready level that still covers them. The spy has to exist before initialize, because a
 * small photo completes inside that call.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <cstring>

#include "host/ImagePyramid.h"
#include "imaging/ScaleImage.h"

namespace {

// Each channel has its own formula, cut to eight bits by the casts, so that swapped channels or a
// shifted row show in a comparison. Pixel (40, 2) holds 26, 42 and 6, since 282 wraps to 26.
std::shared_ptr<Image<unsigned char>> Photo(int width, int height) {
    auto photo =
        std::make_shared<Image<unsigned char>>(PixelOrganization(), IntRect(0, 0, width, height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = photo->At(x, y);
            p[0] = static_cast<unsigned char>(x * 7 + y);
            p[1] = static_cast<unsigned char>(x ^ y);
            p[2] = static_cast<unsigned char>(y * 3);
        }
    }
    return photo;
}

// Looks at the count first, since wait only notices a signal emitted after it is called and would
// miss one already recorded. False means that none came within 60 seconds.
bool Complete(QSignalSpy& completed) {
    return completed.count() > 0 || completed.wait(60000);
}

TEST(ImagePyramidLevels, CountStopsBelow64PixelsCountedInIntegers) {
    struct Case {
        int shorterSide, levels;
    };
    // A level is added for each halving while the side is at least 64: 127 goes to 63 and has two
    // levels, 128 goes to 64 and 32 and has three.
    for (Case const c : {Case{0, 1}, Case{50, 1}, Case{63, 1}, Case{64, 2}, Case{127, 2},
                         Case{128, 3}, Case{2048, 7}, Case{3000, 7}, Case{4096, 8}}) {
        EXPECT_EQ(ImagePyramid::LevelCount(c.shorterSide), c.levels) << c.shorterSide;
    }
}

// Each level is the one below halved with the linear kernel.
TEST(ImagePyramidLevels, APhotoOf4000By3000HasSevenLevels) {
    ImagePyramid pyramid;
    QSignalSpy completed(&pyramid, &ImagePyramid::PyramidCompleted);
    auto photo = Photo(4000, 3000);
    std::shared_ptr<SingleChannelImage<unsigned char>> noMask;
    ASSERT_EQ(pyramid.initialize(photo, noMask), kZkSuccess);
    ASSERT_TRUE(Complete(completed));
    EXPECT_EQ(completed.count(), 1);
    ASSERT_EQ(pyramid.level, 7);
    std::vector<IntRect> const sizes = {{0, 0, 4000, 3000}, {0, 0, 2000, 1500}, {0, 0, 1000, 750},
                                        {0, 0, 500, 375},   {0, 0, 250, 188},   {0, 0, 125, 94},
                                        {0, 0, 63, 47}};
    std::shared_ptr<Image<unsigned char>> below;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        IntRect const& size = sizes[k];
        // A request a little below level k's shorter side is served by level k.
        int const side = k == 0 ? 3000 : (3000 >> k) - 1;
        // For k = 4 the side is 186, which 250 by 188 still covers and 125 by 94 does not.
        std::shared_ptr<Image<unsigned char>> const level =
            pyramid.getImage(IntRect(0, 0, side, side));
        ASSERT_EQ(level->Bounds(), size);
        // The photo itself has nothing below it, and the width limit starts the resampling check
        // at 500 by 375.
        if (below && size.Width() < 600) {
            Image<unsigned char> expected(PixelOrganization(), size);
            ZkImageUtils::ScaleImage<unsigned char>(expected, *below, below->Bounds(), size,
                                                    ZkImageUtils::kInterpolateLinear);
            for (int y = 0; y < size.bottom; ++y) {
                ASSERT_EQ(std::memcmp(level->At(0, y), expected.At(0, y), size.right * 3), 0);
            }
        }
        below = level;
    }
    EXPECT_EQ(pyramid.getImage(IntRect(0, 0, 4000, 3000)), photo);
    EXPECT_EQ(pyramid.getImage(IntRect(0, 0, 933, 700))->Bounds(), IntRect(0, 0, 1000, 750));
    // Larger than the photo, or not inside it: the photo itself.
    EXPECT_EQ(pyramid.getImage(IntRect(0, 0, 5000, 30)), photo);
    EXPECT_EQ(pyramid.getImage(IntRect(-1, 0, 10, 10)), photo);
    pyramid.clear();
}

TEST(ImagePyramidLevels, ASmallPhotoIsCompleteAtOnce) {
    ImagePyramid pyramid;
    QSignalSpy completed(&pyramid, &ImagePyramid::PyramidCompleted);
    auto photo = Photo(100, 50);
    std::shared_ptr<SingleChannelImage<unsigned char>> noMask;
    ASSERT_EQ(pyramid.initialize(photo, noMask), kZkSuccess);
    // One level needs no halving, so the signal has come before initialize returns, with no event
    // loop run.
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(pyramid.level, 1);
    EXPECT_EQ(pyramid.getImage(IntRect(0, 0, 10, 5)), photo);
    EXPECT_EQ(pyramid.getMask(IntRect(0, 0, 10, 5)), nullptr);
}

TEST(ImagePyramidLevels, RequestsDuringTheBuildGetReadyLevelsOnly) {
    ImagePyramid pyramid;
    QSignalSpy completed(&pyramid, &ImagePyramid::PyramidCompleted);
    auto photo = Photo(2000, 1500);
    std::shared_ptr<SingleChannelImage<unsigned char>> noMask;
    ASSERT_EQ(pyramid.initialize(photo, noMask), kZkSuccess);
    while (completed.count() == 0) {
        // The shift below needs this to be at least 1. While level 2 is being built, levels 0 and
        // 1 are ready, so the width served is at least 2000 >> 1, or 1000.
        int const building = pyramid.level;
        std::shared_ptr<Image<unsigned char>> const served = pyramid.getImage(IntRect(0, 0, 4, 3));
        int const width = served->Bounds().Width();
        EXPECT_GE(width, 2000 >> (building - 1)) << "level " << building << " is being built";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(pyramid.getImage(IntRect(0, 0, 4, 3))->Bounds(), IntRect(0, 0, 63, 47));
    pyramid.clear();
}

TEST(ImagePyramidLevels, ClearingDuringTheBuildStopsIt) {
    ImagePyramid pyramid;
    QSignalSpy completed(&pyramid, &ImagePyramid::PyramidCompleted);
    auto photo = Photo(4000, 3000);
    std::weak_ptr<Image<unsigned char>> watched = photo;
    std::shared_ptr<SingleChannelImage<unsigned char>> noMask;
    ASSERT_EQ(pyramid.initialize(photo, noMask), kZkSuccess);
    EXPECT_LT(pyramid.level, 7);
    pyramid.clear();
    EXPECT_EQ(pyramid.level, 0);
    // No tile holds the photo any more.
    photo.reset();
    // With the test's own reference gone, this holds only if clear let go of the photo before it
    // returned.
    EXPECT_TRUE(watched.expired());
    // What the cleared build had posted arrives, and completes nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(completed.count(), 0);
    EXPECT_EQ(pyramid.level, 0);

    // The cleared pyramid builds again.
    auto again = Photo(300, 200);
    ASSERT_EQ(pyramid.initialize(again, noMask), kZkSuccess);
    ASSERT_TRUE(Complete(completed));
    EXPECT_EQ(pyramid.level, 3);
    pyramid.clear();
}

TEST(ImagePyramidLevels, AMaskIsHalvedAlongside) {
    ImagePyramid pyramid;
    QSignalSpy completed(&pyramid, &ImagePyramid::PyramidCompleted);
    auto photo = Photo(256, 128);
    auto mask = std::make_shared<SingleChannelImage<unsigned char>>(IntRect(0, 0, 128, 128));
    std::memset(mask->buffer.data, 255, static_cast<std::size_t>(mask->buffer.rowBytes) * 128);
    ASSERT_EQ(pyramid.initialize(photo, mask), kZkSuccess);
    ASSERT_TRUE(Complete(completed));
    ASSERT_EQ(pyramid.level, 3);
    std::shared_ptr<SingleChannelImage<unsigned char>> const half =
        pyramid.getMask(IntRect(0, 0, 126, 63));
    // The half level spans the photo's 128 by 64, not the mask's own shape, so the mask's right
    // edge falls at x = 64: column 10 lies inside it, column 120 outside.
    ASSERT_EQ(half->Bounds(), IntRect(0, 0, 128, 64));
    // Inside the given mask full, outside it empty.
    EXPECT_EQ(*half->At(10, 30), 255);
    EXPECT_EQ(*half->At(120, 30), 0);
    EXPECT_EQ(*pyramid.getMask(IntRect(0, 0, 256, 128))->At(200, 10), 0);
    pyramid.clear();
}

}  // namespace
