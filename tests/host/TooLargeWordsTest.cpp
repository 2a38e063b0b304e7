#include <gtest/gtest.h>

#include <QLocale>
#include <QScopeGuard>

#include "host/DecodeRules.h"

// A photo refused for its size is told its megapixels and the most it may
// have with as many decimals as tell the two apart, however close they lie.
namespace velmo::test {
namespace {

// The most pixels a photo of channelBytes per channel may have, as the
// decoders hold it to.
std::uint64_t PixelsAtMost(int channelBytes) {
    try {
        CheckPixelBudget(1u << 20, 1u << 20, channelBytes);
    } catch (ImageIOException const& refused) {
        if (refused.tooLarge) return refused.tooLarge->pixelsAtMost;
    }
    ADD_FAILURE() << "a photo of a tebipixel was taken";
    return 0;
}

TEST(TooLargeWords, TellThePhotoAndTheLimitApartAtTheEdges) {
    auto const restored = qScopeGuard([locale = QLocale()] { QLocale::setDefault(locale); });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::uint64_t const eight = PixelsAtMost(1);
    std::uint64_t const sixteen = PixelsAtMost(2);
    ASSERT_EQ(eight, 357913941u);
    ASSERT_EQ(sixteen, 178956970u);
    struct Case {
        char const* label;
        std::uint64_t width;
        std::uint64_t height;
        int channelBytes;
        char const* has;
        char const* mayHave;
    } const cases[] = {
        // Two decimals where they tell the two apart.
        {"far beyond", 65000, 65000, 1, "4,225.00", "357.91"},
        {"apart at the second decimal", 357920000, 1, 1, "357.92", "357.91"},
        // A photo a few hundred pixels beyond the limit.
        {"just beyond", 23172, 15446, 1, "357.915", "357.914"},
        {"a pixel beyond", eight + 1, 1, 1, "357.913942", "357.913941"},
        {"a pixel beyond at 16 bits", sixteen + 1, 1, 2, "178.956971", "178.956970"},
        {"a row beyond at 16 bits", 17896, 10000, 2, "178.960", "178.957"},
    };
    for (Case const& c : cases) {
        ImageIOException::TooLarge const size{
            c.width, c.height, c.channelBytes == 1 ? eight : sixteen, 8 * c.channelBytes};
        QString const expected =
            QStringLiteral(
                "too large: it has %1 x %2 pixels (%3 megapixels), and a photo of %4 bits per "
                "channel may have at most %5 megapixels.")
                .arg(c.width)
                .arg(c.height)
                .arg(QLatin1String(c.has))
                .arg(8 * c.channelBytes)
                .arg(QLatin1String(c.mayHave));
        EXPECT_EQ(TooLargeWords(size).toStdString(), expected.toStdString()) << c.label;
    }
}

}  // namespace
}  // namespace velmo::test
