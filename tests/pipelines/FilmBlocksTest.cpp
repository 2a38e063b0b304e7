/*
 * Checks how the stored speed preference becomes the side of a render block, and how a rectangle
 * is cut at that side. The parameterized fixture writes one preference to the settings before each
 * case and removes it afterwards, so the function under test reads just what the case stored. The
 * cutting test passes the default favor directly and needs no settings.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QVariant>

#include "framework/RenderContext.h"
#include "framework/SettingsKeys.h"
#include "pipelines/FilmBlocks.h"

namespace {

struct SideCase {
    char const* label;
    QVariant preference;  // invalid: absent
    int colorFilmSide, blackAndWhiteSide;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SideCase; failure messages then show the label.
void PrintTo(SideCase const& c, std::ostream* os) {
    *os << c.label;
}

class FilmBlockSide : public testing::TestWithParam<SideCase> {
protected:
    void SetUp() override {
        // These names decide which store a default-constructed QSettings opens, so they come
        // first.
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
        QSettings settings;
        settings.remove(SPEED_FAVOR_FACTOR_STR);
        // An invalid variant leaves the key removed, which tests the fallback.
        if (GetParam().preference.isValid()) {
            settings.setValue(SPEED_FAVOR_FACTOR_STR, GetParam().preference);
        }
    }
    void TearDown() override { QSettings().remove(SPEED_FAVOR_FACTOR_STR); }
};

// Expected sides grow by 20 pixels a point, with the preference held to 0 through 100: 33 gives
// 1000 + 660 = 1660.
TEST_P(FilmBlockSide, FollowsTheFavorSpeedPreference) {
    int const preference = SpeedFavorPreference();
    // The leading :: is needed because the fixture class hides the function of the same name.
    EXPECT_EQ(::FilmBlockSide(1000, preference), GetParam().colorFilmSide);
    EXPECT_EQ(::FilmBlockSide(1500, preference), GetParam().blackAndWhiteSide);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilmBlockSide,
    testing::Values(SideCase{"Absent", QVariant(), 2000, 2500}, SideCase{"Zero", 0, 1000, 1500},
                    SideCase{"Full", 100, 3000, 3500}, SideCase{"AboveFull", 250, 3000, 3500},
                    SideCase{"Negative", -10, 1000, 1500}, SideCase{"Third", 33, 1660, 2160},
                    SideCase{"NotANumber", QStringLiteral("fast"), 1000, 1500}));

TEST(DivideIntoFilmBlocks, CutsFromTheBottomLeftAtTheDefaultSide) {
    int const favor = RenderContext::kDefaultSpeedFavor;
    EXPECT_EQ(DivideIntoFilmBlocks(IntRect(0, 0, 2500, 1200), 1000, favor),
              (std::vector<IntRect>{{0, 0, 2000, 1200}, {2000, 0, 2500, 1200}}));
    // With a side of 2000, rows 2100 to 4100 come first, then 100 to 2100, then the remaining 100
    // at the top.
    std::vector<IntRect> const tall = DivideIntoFilmBlocks(IntRect(0, 0, 1000, 4100), 1000, favor);
    ASSERT_EQ(tall.size(), 3u);
    EXPECT_EQ(tall.front(), IntRect(0, 2100, 1000, 4100));
    EXPECT_EQ(tall.back(), IntRect(0, 0, 1000, 100));
    EXPECT_EQ(DivideIntoFilmBlocks(IntRect(5, 5, 50, 60), 1000, favor),
              (std::vector<IntRect>{{5, 5, 50, 60}}));
}

}  // namespace
