// The order of a look strip and the random row of a random look, apart from
// the widgets.
#include <gtest/gtest.h>

#include <ostream>

#include "camera/LookStripRules.h"
#include "imaging/PseudoRandomSequence.h"

namespace {

struct OrderCase {
    char const* what;
    QStringList children;
    QList<int> order;
};

void PrintTo(OrderCase const& c, std::ostream* out) {
    *out << c.what;
}

class StripOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(StripOrderTest, ChildrenTakeTheirFixedPlacesAndTheRestFollow) {
    QStringList const fixed{"Bypass", "Desaturated", "Teal", "Inflamed"};
    EXPECT_EQ(LookStrips::StripOrder(GetParam().children, fixed), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StripOrderTest,
    testing::Values(OrderCase{"unlisted last", {"Teal", "Bypass", "Zebra"}, {1, 0, 2}},
                    OrderCase{"fewer than listed", {"Inflamed", "Bypass"}, {1, 0}},
                    OrderCase{"unlisted keep tree order", {"Zulu", "Teal", "Alpha"}, {1, 0, 2}},
                    // The later twin takes the place; the earlier still gets a row, so
                    // a row drawn over the category never reads past the list.
                    OrderCase{"twins", {"Teal", "Bypass", "Teal"}, {1, 2, 0}},
                    OrderCase{
                        "twins among unlisted", {"Zebra", "Teal", "Apple", "Teal"}, {3, 0, 1, 2}},
                    OrderCase{"empty", {}, {}}),
    [](testing::TestParamInfo<OrderCase> const& info) {
        return QString::fromLatin1(info.param.what).replace(' ', '_').toStdString();
    });

TEST(DrawRowTest, AvoidsTheCurrentRowForAtMostSixDraws) {
    PseudoRandomSequence reference(77);
    PseudoRandomSequence random(77);
    // One row: every draw equals the current row, the sixth stands.
    EXPECT_EQ(LookStrips::DrawRow(random, 1, 0), 0);
    for (int draw = 0; draw < 6; ++draw) reference.Random();
    EXPECT_EQ(random.State(), reference.State());

    // Many rows: the row drawn is never the current one.
    for (int trial = 0; trial < 200; ++trial) {
        int const row = LookStrips::DrawRow(random, 4, 3);
        EXPECT_GE(row, 0);
        EXPECT_LT(row, 3);
    }
}

TEST(DrawRowTest, NoRowsDrawNothing) {
    PseudoRandomSequence random(5);
    std::int32_t const before = random.State();
    EXPECT_EQ(LookStrips::DrawRow(random, 0, -1), -1);
    EXPECT_EQ(random.State(), before);
}

}  // namespace
