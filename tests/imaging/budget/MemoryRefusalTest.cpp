#include <gtest/gtest.h>

#include <QRegularExpression>
#include <vector>

#include "imaging/budget/MemoryRefusal.h"
#include "imaging/budget/ThreadMemory.h"
#include "support/StartedUnderALimit.h"

// The words of a render refused for want of memory tell the user what its
// work would take and what the program may still take: a need over the room
// is never told as the same figure as the room.
namespace {

struct RefusalCase {
    char const* label;
    std::size_t least;
    std::size_t room;
    MemoryRoom::Bound bound;
    std::size_t output;
};

void PrintTo(RefusalCase const& c, std::ostream* os) {
    *os << c.label;
}

class MemoryRefusal : public testing::TestWithParam<RefusalCase> {};

// The amounts the words give, in bytes, in their order.
std::vector<double> Amounts(QString const& words) {
    std::vector<double> amounts;
    QRegularExpression const figure(QStringLiteral("([0-9][0-9.,]*) ([MG])B"));
    for (auto match = figure.globalMatch(words); match.hasNext();) {
        QRegularExpressionMatch const found = match.next();
        double const unit = found.captured(2) == QLatin1String("G") ? 1e9 : 1e6;
        amounts.push_back(found.captured(1).remove(QLatin1Char(',')).toDouble() * unit);
    }
    return amounts;
}

TEST_P(MemoryRefusal, TellsTheNeedAndTheRoomApart) {
    RefusalCase const& c = GetParam();
    bool const own =
        c.bound == MemoryRoom::Bound::kAddressSpace || c.bound == MemoryRoom::Bound::kData;
    MemoryRoom const room{
        .bytes = c.room, .bound = c.bound, .groupLimit = 8 * c.room, .limit = own ? c.room : 0};
    // Told as it is, and as the least of it where the render ended before
    // its plan counted the rest.
    for (bool const needsMore : {false, true}) {
        QString const words = MemoryRefusalText(c.least, room, c.output, needsMore);
        std::vector<double> const amounts = Amounts(words);
        // A control group's limit follows them.
        ASSERT_EQ(amounts.size(), c.bound == MemoryRoom::Bound::kGroup ? 3u : 2u)
            << words.toStdString();
        EXPECT_GT(amounts[0], amounts[1]) << words.toStdString();
        EXPECT_EQ(words.contains(QStringLiteral("needs at least")), needsMore)
            << words.toStdString();
    }
    // A photo the process has no room to open is told in the same form.
    QString const photo = PhotoMemoryRefusalText(c.least, room);
    std::vector<double> const amounts = Amounts(photo);
    ASSERT_EQ(amounts.size(), c.bound == MemoryRoom::Bound::kGroup ? 3u : 2u)
        << photo.toStdString();
    EXPECT_GT(amounts[0], amounts[1]) << photo.toStdString();
    EXPECT_TRUE(photo.startsWith(QStringLiteral("The photo needs "))) << photo.toStdString();
}

constexpr std::size_t kMB = 1000 * 1000;
constexpr std::size_t kGB = 1000 * kMB;

INSTANTIATE_TEST_SUITE_P(
    Table, MemoryRefusal,
    testing::Values(
        RefusalCase{"GigabytesApartByLessThanATenth", 3300 * kMB + 40 * kMB, 3300 * kMB,
                    MemoryRoom::Bound::kAddressSpace, 0},
        RefusalCase{"GigabytesApartByAByte", 3 * kGB + 1, 3 * kGB, MemoryRoom::Bound::kData, 0},
        RefusalCase{"MegabytesApartByLessThanOne", 36 * kMB + 300 * 1000, 36 * kMB,
                    MemoryRoom::Bound::kAddressSpace, 0},
        RefusalCase{"TheOutputOnBothSides", 1004 * kMB, 1001 * kMB, MemoryRoom::Bound::kMachine,
                    6 * kGB},
        RefusalCase{"AGigabyteAndJustBelow", kGB + 2 * kMB, 999700 * 1000,
                    MemoryRoom::Bound::kAddressSpace, 0},
        RefusalCase{"WithinAControlGroup", 2040 * kMB, 2010 * kMB, MemoryRoom::Bound::kGroup, 0},
        RefusalCase{"FarApart", 9100 * kMB, 6200 * kMB, MemoryRoom::Bound::kMachine, 0}),
    [](testing::TestParamInfo<RefusalCase> const& info) { return info.param.label; });

// Under a limit the user sets, the words give all the render would take,
// what the program holds already with it, and the limit itself: not the few
// megabytes its pieces lack beside nothing left, nor a limit beyond the one
// set where what the program holds with its threads' reserve passes it.
struct LimitCase {
    char const* label;
    std::size_t least, held, limit;
    double needs, allows;
};

void PrintTo(LimitCase const& c, std::ostream* os) {
    *os << c.label;
}

class MemoryRefusalUnderALimit : public testing::TestWithParam<LimitCase> {};

TEST_P(MemoryRefusalUnderALimit, TellsAllTheRenderWouldTakeAndTheLimit) {
    LimitCase const& c = GetParam();
    for (MemoryRoom::Bound const bound :
         {MemoryRoom::Bound::kAddressSpace, MemoryRoom::Bound::kData}) {
        MemoryRoom const room{.bytes = c.limit > c.held ? c.limit - c.held : 0,
                              .bound = bound,
                              .held = c.held,
                              .limit = c.limit};
        QString const words = MemoryRefusalText(c.least, room, 0);
        std::vector<double> const amounts = Amounts(words);
        ASSERT_EQ(amounts.size(), 2u) << words.toStdString();
        // Figures are rounded to the decimals that tell them apart, the
        // need up: a limit raised to it holds the render.
        EXPECT_GE(amounts[0], c.needs) << words.toStdString();
        EXPECT_LT(amounts[0], c.needs + static_cast<double>(ToldFigureLeeway()) + 100e6)
            << words.toStdString();
        EXPECT_NEAR(amounts[1], c.allows, 10e6) << words.toStdString();
        EXPECT_LE(amounts[1], 1.01 * static_cast<double>(c.limit)) << words.toStdString();
        EXPECT_GT(amounts[0], amounts[1]) << words.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MemoryRefusalUnderALimit,
    testing::Values(
        LimitCase{"HeldUpToTheLimit", 36 * kMB, 1100 * kMB, 1100 * kMB, 1136e6, 1100e6},
        LimitCase{"HeldBelowTheLimit", 300 * kMB, 800 * kMB, 1000 * kMB, 1100e6, 1000e6},
        // 300,000 kB, with the reserve of threads the process
        // could not start.
        LimitCase{"HeldBeyondTheLimit", 19 * kMB, 449 * kMB, 307'200'000, 468e6, 307e6},
        LimitCase{"NothingMoreBeyondTheLimit", 0, 500 * kMB, 204'800'000, 500e6, 205e6}),
    [](testing::TestParamInfo<LimitCase> const& info) { return info.param.label; });

// In a program started under a limit what it holds rises and falls by what
// its shared heap keeps free: the need told leaves room for that, so that a
// limit raised to it holds the render whatever the heap keeps by then (a
// preview told 945 MB was refused again at 945 MB as needing 946).
TEST(MemoryRefusalUnderALimitDeathTest, LeavesRoomForWhatTheSharedHeapKeepsFree) {
    VELMO_TEST_STARTED_UNDER_A_LIMIT();
    MemoryRoom const room{.bytes = 0,
                          .bound = MemoryRoom::Bound::kAddressSpace,
                          .held = 800 * kMB,
                          .limit = 800 * kMB};
    std::vector<double> const amounts = Amounts(MemoryRefusalText(100 * kMB, room, 0));
    ASSERT_EQ(amounts.size(), 2u);
    EXPECT_GE(amounts[0], 900e6 + double(std::size_t{16} << 20));
}

// Figures that differ by enough are told as before: gigabytes to a tenth,
// megabytes whole.
TEST(MemoryRefusalFigures, AreAsShortAsTellsThemApart) {
    auto const [need, room] = MemoryTexts(9100 * kMB, 6200 * kMB);
    EXPECT_EQ(need, QStringLiteral("9.1 GB"));
    EXPECT_EQ(room, QStringLiteral("6.2 GB"));
    auto const [close, closer] = MemoryTexts(3340 * kMB, 3300 * kMB);
    EXPECT_EQ(close, QStringLiteral("3.34 GB"));
    EXPECT_EQ(closer, QStringLiteral("3.30 GB"));
    EXPECT_EQ(MemoryTexts(36 * kMB, 36 * kMB).first, QStringLiteral("36 MB"));
}

// A need is told rounded up and the room for it down, at whatever decimals
// tell them apart: a limit raised by the difference told holds the need,
// where figures rounded to the nearest told a need of 857.95 MB as 858 MB
// and a user who set that was refused again.
struct RoundingCase {
    char const* label;
    std::size_t need, room;
    char const* needs;
    char const* allows;
};

void PrintTo(RoundingCase const& c, std::ostream* os) {
    *os << c.label;
}

class NeedAndRoomFigures : public testing::TestWithParam<RoundingCase> {};

TEST_P(NeedAndRoomFigures, TellTheNeedUpAndTheRoomDown) {
    RoundingCase const& c = GetParam();
    auto const [needs, allows] = NeedTexts(c.need, c.room);
    EXPECT_EQ(needs, QString::fromLatin1(c.needs));
    EXPECT_EQ(allows, QString::fromLatin1(c.allows));
    std::vector<double> const told = Amounts(needs + QLatin1Char(' ') + allows);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_GE(told[0], static_cast<double>(c.need));
    EXPECT_LE(told[1], static_cast<double>(c.room));
    // A limit under the user's own bound is told the same.
    MemoryRoom const room{.bytes = 0,
                          .bound = MemoryRoom::Bound::kAddressSpace,
                          .held = c.need - ToldFigureLeeway(),
                          .limit = c.room};
    QString const words = MemoryRefusalText(0, room, 0);
    EXPECT_TRUE(words.contains(QStringLiteral("needs %1 of").arg(c.needs))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("allows it %1.").arg(c.allows)))
        << words.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, NeedAndRoomFigures,
    testing::Values(
        RoundingCase{"BothJustBelowAWholeMegabyte", 857'950'000, 857'820'000, "858 MB", "857 MB"},
        RoundingCase{"NeedJustOverAWholeMegabyte", 858'000'001, 857'999'999, "859 MB", "857 MB"},
        RoundingCase{"WholeMegabytesAsTheyAre", 858 * kMB, 857 * kMB, "858 MB", "857 MB"},
        RoundingCase{"ApartByAByte", 857 * kMB + 1, 857 * kMB, "858 MB", "857 MB"},
        RoundingCase{"GigabytesToATenth", 3'351'000'000, 3'349'000'000, "3.4 GB", "3.3 GB"},
        RoundingCase{"ANeedJustBelowAGigabyteShowsAsOne", 999'600'000, 998'400'000, "1.0 GB",
                     "998 MB"},
        RoundingCase{"ARoomJustBelowAGigabyteStaysInMegabytes", 1'000'200'000, 999'900'000,
                     "1.1 GB", "999 MB"},
        RoundingCase{"TheSameFigure", 36 * kMB, 36 * kMB, "36 MB", "36 MB"}),
    [](testing::TestParamInfo<RoundingCase> const& info) { return info.param.label; });

}  // namespace
