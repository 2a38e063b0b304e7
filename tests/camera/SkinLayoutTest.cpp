#include <gtest/gtest.h>

#include "camera/SkinLayout.h"

namespace {

QSize const kPicture(2100, 1450);

struct LayoutCase {
    char const* name;
    QSize widget;
    QSize scaled;
    QPoint extra;
    // bandLeft, bandTop, bandRight, bandBottom
    int bands[4];
    // Skin points and where they land.
    QList<std::pair<QPoint, QPoint>> points;
    qsizetype pieces;
};

class SkinLayoutTable : public testing::TestWithParam<LayoutCase> {};

TEST_P(SkinLayoutTable, ScalesBandsAndMapsPoints) {
    LayoutCase const& c = GetParam();
    SkinLayout const layout = LayOutSkin(kPicture, c.widget);
    EXPECT_EQ(layout.scaledSize, c.scaled);
    EXPECT_DOUBLE_EQ(layout.scale, static_cast<double>(c.scaled.width()) / kPicture.width());
    EXPECT_EQ(layout.extra, c.extra);
    EXPECT_EQ(layout.bandLeft, c.bands[0]);
    EXPECT_EQ(layout.bandTop, c.bands[1]);
    EXPECT_EQ(layout.bandRight, c.bands[2]);
    EXPECT_EQ(layout.bandBottom, c.bands[3]);
    for (auto const& [skin, widget] : c.points) {
        EXPECT_EQ(MapSkinPoint(layout, skin), widget) << skin.x() << "," << skin.y();
    }
    EXPECT_EQ(layout.pieces.size(), c.pieces);
}

// Save-to-disk's skin position (1310, 1210), a point inside the column band
// (600, 900, also inside the row band), one left of it (400, 100) and the grip
// (2009, 1364).
INSTANTIATE_TEST_SUITE_P(
    Sizes, SkinLayoutTable,
    testing::Values(
        LayoutCase{"Exact",
                   {2100, 1450},
                   {2100, 1450},
                   {0, 0},
                   {531, 819, 745, 1044},
                   {{{1310, 1210}, {1310, 1210}}, {{2009, 1364}, {2009, 1364}}},
                   7},
        LayoutCase{"Half",
                   {1050, 725},
                   {1050, 725},
                   {0, 0},
                   {265, 409, 372, 522},
                   {{{1310, 1210}, {655, 605}}, {{2009, 1364}, {1005, 682}}, {{1, 1}, {1, 1}}},
                   7},
        // 550 extra columns: right of the band the whole, inside it a share,
        // left of it nothing; copies of the 107-pixel band from 265 to 922.
        LayoutCase{"Wider",
                   {1600, 725},
                   {1050, 725},
                   {550, 0},
                   {265, 409, 372, 522},
                   {{{1310, 1210}, {1205, 605}},
                    {{600, 900}, {480, 450}},
                    {{400, 100}, {200, 50}},
                    {{2009, 1364}, {1555, 682}}},
                   13},
        // 275 extra rows: below the band the whole, inside or above it nothing.
        LayoutCase{"Taller",
                   {1050, 1000},
                   {1050, 725},
                   {0, 275},
                   {265, 409, 372, 522},
                   {{{1310, 1210}, {655, 880}}, {{600, 900}, {300, 450}}, {{400, 100}, {200, 50}}},
                   10}),
    [](testing::TestParamInfo<LayoutCase> const& info) { return std::string(info.param.name); });

TEST(SkinLayout, BandCopiesFillTheExtraRoomEndToEnd) {
    SkinLayout const wide = LayOutSkin(kPicture, {1600, 725});
    // After the four corners and the two middle pieces: 107-pixel copies of
    // the column band from 265, the last cut to the 15 pixels left before 922.
    QList<SkinPiece> const copies = wide.pieces.mid(6);
    ASSERT_EQ(copies.size(), 7);
    for (qsizetype i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(copies[i].target, QPoint(265 + 107 * static_cast<int>(i), 0));
        EXPECT_EQ(copies[i].source.topLeft(), QPoint(265, 0));
    }
    EXPECT_EQ(copies.last().source, QRect(265, 0, 15, 725));
    // The right-hand pieces start where the copies end.
    EXPECT_EQ(wide.pieces[1].target, QPoint(922, 0));

    SkinLayout const tall = LayOutSkin(kPicture, {1050, 1000});
    EXPECT_EQ(tall.pieces.last(), (SkinPiece{QRect(0, 409, 1050, 49), QPoint(0, 748)}));
}

TEST(SkinLayout, EmptyBandRepeatsNothingAndTheLayoutCompletes) {
    // A 10-pixel picture on a 1 x 100 widget scales to one pixel: both bands
    // are empty, yet 99 rows (or columns) are left to fill.
    SkinLayout const tall = LayOutSkin({10, 10}, {1, 100});
    EXPECT_EQ(tall.scaledSize, QSize(1, 1));
    EXPECT_EQ(tall.extra, QPoint(0, 99));
    EXPECT_EQ(tall.pieces.size(), 6);
    SkinLayout const wide = LayOutSkin({10, 10}, {100, 1});
    EXPECT_EQ(wide.extra, QPoint(99, 0));
    EXPECT_EQ(wide.pieces.size(), 6);
    // A point right of the empty column band moves by the whole extra width.
    EXPECT_EQ(MapSkinPoint(wide, {10, 0}), QPoint(100, 0));

    SkinLayout const none = LayOutSkin({10, 10}, {0, 0});
    EXPECT_TRUE(none.scaledSize.isEmpty());
    EXPECT_TRUE(LayOutSkin({}, {100, 100}).pieces.isEmpty());
}

TEST(SkinLayout, BeforeAnyResizeSkinPointsMapUnscaled) {
    EXPECT_EQ(MapSkinPoint(SkinLayout(), {1310, 1210}), QPoint(1310, 1210));
}

}  // namespace
