// The thumbnail strip's arithmetic, case by case.
#include <gtest/gtest.h>

#include "dialog/ThumbnailStripRules.h"

namespace {

using namespace ThumbnailStrip;

TEST(ThumbnailStripRules, DirtyEntriesGoNearestFirstThenEarliestMarked) {
    // Rows marked in this order; the current row is 5.
    std::vector<int> rows{9, 3, 7, 4, 6};
    std::vector<int> taken;
    while (true) {
        int const k = NearestDirtyEntry(5, rows);
        if (k < 0) break;
        taken.push_back(rows[k]);
        rows.erase(rows.begin() + k);
    }
    EXPECT_EQ(taken, (std::vector<int>{4, 6, 3, 7, 9}));
    EXPECT_EQ(NearestDirtyEntry(0, {}), -1);
    // Without a current row the first rows come first.
    EXPECT_EQ(NearestDirtyEntry(-1, {2, 0, 1}), 1);
}

TEST(ThumbnailStripRules, FlickVelocityAndDistance) {
    struct Case {
        std::vector<FlickTimeStamp> samples;
        int release;
        double velocity;
        int distance;
    };
    std::vector<Case> const cases{
        // No sample older than 49 ms before the last: the first is the reference.
        {{{0, 0}, {40, 20}, {80, 40}}, 45, 2.0, 250},
        // The walk stops at (10, 30); the reference is the sample after it.
        {{{0, 0}, {10, 30}, {20, 60}, {80, 80}}, 85, 3.0, 375},
        // The reference is never later than the second-last sample.
        {{{0, 0}, {30, 60}}, 70, 0.5, 63},
        // A pause of more than 100 ms before the release stops the flick.
        {{{0, 0}, {40, 20}, {80, 40}}, 141, 0.0, 0},
        {{{0, 0}, {40, 20}, {80, 40}}, 140, 2.0, 250},
        // Moving back gives a negative speed.
        {{{100, 0}, {60, 20}, {20, 40}}, 40, -2.0, -250},
        // Samples of one instant have no speed.
        {{{0, 10}, {50, 10}}, 10, 0.0, 0},
        {{{0, 0}}, 0, 0.0, 0},
    };
    for (Case const& c : cases) {
        double const s = FlickVelocity(c.samples, c.release);
        EXPECT_DOUBLE_EQ(s, c.velocity) << "release " << c.release;
        EXPECT_EQ(FlickDistance(500, s), c.distance) << "release " << c.release;
    }
}

TEST(ThumbnailStripRules, ValuesPastTheRangeMoveAtAThird) {
    struct Case {
        int value, expected;
    };
    for (Case const c : std::vector<Case>{{-11, -3},
                                          {-90, -30},
                                          {-2, 0},
                                          {0, 0},
                                          {1000, 1000},
                                          {2000, 2000},
                                          {2003, 2001},
                                          {2090, 2030}}) {
        EXPECT_EQ(DampOutsideRange(c.value, 0, 2000), c.expected) << c.value;
    }
}

TEST(ThumbnailStripRules, FlickAnimations) {
    struct Case {
        int value, target;
        ScrollPlan plan;
    };
    std::vector<Case> const cases{
        // Pulled past the start and let go: springs back fast, overshooting.
        {-30, -10, {-30, 0, 250, QEasingCurve::OutBack}},
        // A flick inside the range.
        {1000, 750, {1000, 750, 500, QEasingCurve::OutCubic}},
        // A flick that would leave the range stops at its end, with a bounce.
        {1900, 2300, {1900, 2000, 500, QEasingCurve::OutBack}},
        // Back from past the end to inside.
        {2050, 1800, {2050, 1800, 250, QEasingCurve::OutCubic}},
    };
    for (Case const& c : cases) {
        ScrollPlan const plan = FlickAnimation(c.value, c.target, 0, 2000, 500);
        EXPECT_EQ(plan.start, c.plan.start);
        EXPECT_EQ(plan.end, c.plan.end);
        EXPECT_EQ(plan.duration, c.plan.duration);
        EXPECT_EQ(plan.easing, c.plan.easing);
    }
}

TEST(ThumbnailStripRules, SnappingRows) {
    EXPECT_EQ(SnapRow(320, -150, 100, 10), 5);
    EXPECT_EQ(SnapRow(-400, -150, 100, 10), 0);
    EXPECT_EQ(SnapRow(5000, -150, 100, 10), 9);
    EXPECT_EQ(SnapRow(-150, -150, 100, 10), 0);
    EXPECT_EQ(SnapRow(-101, -150, 100, 10), 0);
    EXPECT_EQ(SnapRow(-100, -150, 100, 10), 1);
}

TEST(ThumbnailStripRules, HeightForWidth) {
    EXPECT_EQ(HeightForWidth(600, 1.2f, Qt::Horizontal), 500);
    EXPECT_EQ(HeightForWidth(600, 1.2f, Qt::Vertical), 720);
    EXPECT_EQ(HeightForWidth(600, 0.0f, Qt::Horizontal), -1);
    EXPECT_EQ(HeightForWidth(600, 1e-8f, Qt::Vertical), -1);
    EXPECT_EQ(HeightForWidth(101, 2.0f, Qt::Horizontal), 51);
}

TEST(ThumbnailStripRules, IconsAndCells) {
    struct Case {
        QSize widget;
        Qt::Orientation orientation;
        bool captions;
        float spacing;
        QSize icon, grid;
    };
    std::vector<Case> const cases{
        {{400, 120}, Qt::Horizontal, false, 0.0f, {120, 120}, {120, 120}},
        {{400, 120}, Qt::Horizontal, true, 0.0f, {94, 94}, {94, 120}},
        {{400, 120}, Qt::Horizontal, false, 0.25f, {120, 120}, {150, 120}},
        {{400, 120}, Qt::Horizontal, true, 0.1f, {94, 94}, {103, 120}},
        {{90, 500}, Qt::Vertical, false, 0.5f, {90, 90}, {90, 90}},
        {{90, 500}, Qt::Vertical, true, 0.5f, {90, 90}, {90, 116}},
    };
    for (Case const& c : cases) {
        CellSizes const cells = IconAndGrid(c.widget, c.orientation, c.captions, 26, c.spacing);
        EXPECT_EQ(cells.icon, c.icon);
        EXPECT_EQ(cells.grid, c.grid);
    }
}

TEST(ThumbnailStripRules, MaximumItemSizeOnlyGrows) {
    EXPECT_EQ(GrownMaximumItemSize(100, 101), 121);
    EXPECT_EQ(GrownMaximumItemSize(121, 100), 121);
    EXPECT_EQ(GrownMaximumItemSize(121, 121), 121);
    EXPECT_EQ(GrownMaximumItemSize(100, 300), 360);
}

TEST(ThumbnailStripRules, CentringTheCurrentItem) {
    EXPECT_TRUE(CentreOnCurrent(50, true));
    EXPECT_TRUE(CentreOnCurrent(-300, true));
    EXPECT_FALSE(CentreOnCurrent(51, true));
    EXPECT_FALSE(CentreOnCurrent(0, false));
}

TEST(ThumbnailStripRules, BestFittingThumbnailArea) {
    struct Case {
        IntRect photo;
        double fx, fy;
        Vector2<int> size;
        IntRect out;
        double scale;
    };
    std::vector<Case> const cases{
        {{0, 0, 4000, 3000}, 0.9, 0.9, {100, 100}, {0, 0, 90, 68}, 0.0225},
        {{0, 0, 3000, 4000}, 0.9, 0.9, {100, 100}, {0, 0, 68, 90}, 0.0225},
        {{0, 0, 4000, 3000}, 0.9, 1.0, {120, 120}, {0, 0, 108, 81}, 0.027},
        // Bounds away from the origin scale edge by edge.
        {{100, 50, 300, 150}, 1.0, 1.0, {100, 100}, {50, 25, 150, 75}, 0.5},
    };
    for (Case const& c : cases) {
        IntRect out;
        double scale = 0;
        BestFittingThumbnailArea(c.photo, c.fx, c.fy, c.size, out, scale);
        EXPECT_EQ(out, c.out);
        EXPECT_DOUBLE_EQ(scale, c.scale);
    }
}

}  // namespace
