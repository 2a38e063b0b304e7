/*
 * Checks how pixel layouts are compared, copied and mapped to memory. A table of layout pairs
 * drives IsCompatible, a layout with a falsified channel total goes through several ways of
 * copying it, and pixels written through Color and Alpha are read back from their raw store.
 */
#include <gtest/gtest.h>

#include <vector>

#include "imaging/Image.h"
#include "imaging/Pixel.h"
#include "imaging/PixelOrganization.h"

namespace {

struct LayoutCase {
    PixelOrganization a, b;
    bool compatible;
};

class LayoutCompatibility : public testing::TestWithParam<LayoutCase> {};

// The fourth value, the alpha kind, counts only when the layouts have alpha; the fifth, alpha's
// position, may differ. kColorSpaceAny matches gray, but not with another channel count.
TEST_P(LayoutCompatibility, ComparesSpaceChannelsAlphaAndAlphaKind) {
    EXPECT_EQ(GetParam().a.IsCompatible(GetParam().b), GetParam().compatible);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayoutCompatibility,
    testing::Values(
        LayoutCase{{kColorSpaceAny, 1, false}, {kColorSpaceGray, 1, false}, true},
        LayoutCase{{kColorSpaceRGB, 3, true, 1, 1}, {kColorSpaceRGB, 3, true, 1, 0}, true},
        LayoutCase{{kColorSpaceRGB, 3, true, 1, 1}, {kColorSpaceRGB, 3, true, 2, 1}, false},
        LayoutCase{{kColorSpaceRGB, 3, false, 1, 1}, {kColorSpaceRGB, 3, false, 2, 1}, true},
        LayoutCase{{kColorSpaceRGB, 3, false}, {kColorSpaceRGB, 3, true}, false},
        LayoutCase{{kColorSpaceRGB, 3, false}, {kColorSpaceLab, 3, false}, false},
        LayoutCase{{kColorSpaceAny, 3, false}, {kColorSpaceGray, 1, false}, false}));

TEST(PixelOrganizationCopies, RecomputeTotalChannels) {
    PixelOrganization wrong(kColorSpaceCMYK, 4, true);
    EXPECT_EQ(wrong.totalChannels, 5);
    // The field can be written directly and so disagree with the 4 colours and 1 alpha behind it;
    // the copies below have to arrive at 5 again instead of carrying the 9 along.
    wrong.totalChannels = 9;
    PixelOrganization const copied(wrong);
    EXPECT_EQ(copied.totalChannels, 5);
    PixelOrganization assigned;
    assigned = wrong;
    EXPECT_EQ(assigned.totalChannels, 5);
    Image<unsigned char> const image(wrong, {0, 0, 2, 2});
    EXPECT_EQ(image.organization.totalChannels, 5);
    EXPECT_EQ(image.buffer.channels, 5);
    EXPECT_EQ(image.pixelStep, 5);
    EXPECT_EQ(Pixel<float>(wrong).organization.totalChannels, 5);
}

TEST(PixelSamples, AlphaFirstOrLast) {
    Pixel<unsigned short> last(PixelOrganization(kColorSpaceRGB, 3, true, 1, 1));
    Pixel<unsigned short> first(PixelOrganization(kColorSpaceRGB, 3, true, 1, 0));
    for (int k = 0; k < 3; ++k) {
        last.Color(k) = static_cast<unsigned short>(k + 1);
        first.Color(k) = static_cast<unsigned short>(k + 1);
    }
    last.Alpha() = 9;
    first.Alpha() = 9;
    EXPECT_EQ(last.values, last.store);
    EXPECT_EQ((std::vector<unsigned short>(last.store, last.store + 4)),
              (std::vector<unsigned short>{1, 2, 3, 9}));
    // With alpha first, Color(0) lies at store[1], so the same writes land as 9, 1, 2, 3.
    EXPECT_EQ((std::vector<unsigned short>(first.store, first.store + 4)),
              (std::vector<unsigned short>{9, 1, 2, 3}));

    // A copy of a pixel on its own keeps its own samples.
    Pixel<unsigned short> const copy(last);
    // Alpha would read 9 even through a pointer still aimed at last.store, so it is this check
    // that proves the copy independent.
    EXPECT_EQ(copy.values, copy.store);
    EXPECT_EQ(copy.Alpha(), 9);
}

}  // namespace
