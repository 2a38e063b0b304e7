/*
 * Checks what the host answers about colour: conversions between spaces, its foreground and
 * background colours, its colour dialog, and the correction of pixels for the display. The
 * conversions run from one table, first on the test's own thread and then on eight threads sharing
 * one host. Display correction takes the source profile from the current photo and the display's
 * profile from an environment variable, so those tests set the variable and make a photo current
 * before they compare corrected bytes.
 */
#include <QColorSpace>
#include <QColorTransform>
#include <thread>
#include <vector>

#include "framework/support/LiveFilterKit.h"
#include "host/HostFixture.h"
#include "platform/DisplayProfile.h"

namespace velmo::test {
namespace {

using HostColorTest = HostTest;

// The table fills the members by position, so their order matters. Both colours have four slots
// whatever the space needs; a gray result repeats one value in them. For (10, 20, 31) the sum is
// 61 and a third of it 20.3, hence 20; the usual luma weights would give 18.
struct Conversion {
    ColorSpace from;
    std::array<short, 4> in;
    ColorSpace to;
    std::array<short, 4> out;
};

// What every conversion gives; pairs the host does not convert keep out's -1s.
std::vector<Conversion> const kConversions = {
    {kColorSpaceRGB, {255, 255, 255, 0}, kColorSpaceGray, {255, 255, 255, 255}},
    {kColorSpaceRGB, {10, 20, 31, 0}, kColorSpaceGray, {20, 20, 20, 20}},
    {kColorSpaceHSB, {1, 2, 3, 4}, kColorSpaceHSB, {1, 2, 3, 4}},
    // 255 is no ink: the converter receives zeros.
    {kColorSpaceCMYK, {255, 255, 255, 255}, kColorSpaceRGB, {255, 255, 255, 255}},
    {kColorSpaceCMYK, {0, 255, 255, 255}, kColorSpaceRGB, {0, 255, 255, 255}},
    {kColorSpaceCMYK, {255, 255, 255, 0}, kColorSpaceRGB, {0, 0, 0, 255}},
    {kColorSpaceRGB, {1, 2, 3, 4}, kColorSpaceLab, {-1, -1, -1, -1}},
    {kColorSpaceGray, {1, 2, 3, 4}, kColorSpaceRGB, {-1, -1, -1, -1}},
};

TEST_F(HostColorTest, ConversionsFollowTheirTable) {
    for (Conversion const& c : kConversions) {
        // The -1s mark slots nobody wrote: an unconverted pair must hand them back, and no result
        // from 0 to 255 can be mistaken for them.
        std::array<short, 4> out{-1, -1, -1, -1};
        host.ConvertColor(c.from, c.in.data(), c.to, out.data());
        EXPECT_EQ(out, c.out) << c.from << " to " << c.to;
    }
}

// Render tasks reach the conversion through the colour hook on pool threads.
TEST_F(HostColorTest, ConversionsRunConcurrently) {
    std::vector<std::thread> threads;
    // Shared by the eight threads, hence atomic. It gathers the mismatches of 8 x 2000 x 8 =
    // 128000 conversions into one expectation.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([this, &wrong] {
            for (int round = 0; round < 2000; ++round) {
                for (Conversion const& c : kConversions) {
                    std::array<short, 4> out{-1, -1, -1, -1};
                    host.ConvertColor(c.from, c.in.data(), c.to, out.data());
                    if (out != c.out) ++wrong;
                }
            }
        });
    }
    // Joining must come before the count is read and before the vector goes, as destroying a
    // joinable std::thread terminates the program.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(HostColorTest, ColoursOfTheHost) {
    // Starting from CMYK shows that the host sets the space itself. The fourth value stays 4
    // through both calls because only the first three are written.
    ColorSpace space = kColorSpaceCMYK;
    short colour[4] = {1, 2, 3, 4};
    host.GetForegroundColor(space, colour);
    EXPECT_EQ(space, kColorSpaceRGB);
    EXPECT_EQ(std::vector<short>(colour, colour + 4), std::vector<short>({170, 170, 170, 4}));
    space = kColorSpaceCMYK;
    host.GetBackgroundColor(space, colour);
    EXPECT_EQ(space, kColorSpaceRGB);
    EXPECT_EQ(std::vector<short>(colour, colour + 4), std::vector<short>({85, 85, 85, 4}));

    // Must exist before PickColor, which returns only after the dialog closes: the closer's timer
    // fires inside the dialog's event loop. A rejected dialog gives a nonzero answer and leaves
    // space and colour as they were.
    ModalCloser closer("host-pick-color.png");
    space = kColorSpaceHSB;
    short picked[4] = {10, 20, 30, 40};
    EXPECT_NE(host.PickColor(space, picked), 0);
    EXPECT_EQ(closer.closed, 1);
    EXPECT_EQ(space, kColorSpaceHSB);
    EXPECT_EQ(std::vector<short>(picked, picked + 4), std::vector<short>({10, 20, 30, 40}));
}

// Display correction of a photo in a wide-gamut space for an sRGB display,
// checked against Qt's own colour conversion.
class DisplayCorrectionTest : public HostTest {
protected:
    // The image is one row of four pixels starting at (5, 5), not at the origin, so reading it
    // from (0, 0) would miss the pixels.
    void SetUp() override {
        HostTest::SetUp();
        wide = WideGamutProfile(1);
        widePath = Put("wide.icc", wide);
        srgbPath = Put("srgb.icc", QColorSpace(QColorSpace::SRgb).iccProfile());
        pixels = std::make_shared<Image<unsigned char>>(PixelOrganization(), IntRect(5, 5, 9, 6));
        unsigned char const colours[4][3] = {
            {0, 255, 0}, {255, 0, 0}, {30, 60, 200}, {128, 128, 128}};
        for (int x = 0; x < 4; ++x) {
            std::copy(colours[x], colours[x] + 3, pixels->At(5 + x, 5));
        }
    }
    // Copies the 4 x 3 = 12 colour bytes, so a row taken before a correction can be compared with
    // one taken after it.
    std::vector<unsigned char> Row() const {
        return std::vector<unsigned char>(pixels->At(5, 5), pixels->At(5, 5) + 12);
    }

    QByteArray wide;
    QString widePath, srgbPath;
    std::shared_ptr<Image<unsigned char>> pixels;
};

TEST_F(DisplayCorrectionTest, WideGamutColoursAreMatchedToTheDisplay) {
    framework_test::ScopedEnvironment display(platform::kDisplayProfileVariable,
                                              QFile::encodeName(srgbPath));
    QList<int> const ids = Queue({Jpeg("wide.jpg", 8, 8, wide)});
    ASSERT_TRUE(host.SetCurrentImage(ids[0], false));
    std::vector<unsigned char> const before = Row();
    // Four bytes a pixel, against three in the image: 255 first, then red, green and blue.
    std::vector<unsigned char> shown(4 * 4, 0);
    host.ColorCorrect(pixels.get(), shown.data());
    // Given a separate destination, the correction must leave the image itself alone.
    EXPECT_EQ(Row(), before);
    QColorTransform const toDisplay = QColorSpace::fromIccProfile(wide).transformationToColorSpace(
        QColorSpace(QColorSpace::SRgb));
    for (int x = 0; x < 4; ++x) {
        QColor const expected =
            toDisplay.map(QColor(before[3 * x], before[3 * x + 1], before[3 * x + 2]));
        EXPECT_EQ(shown[4 * x], 255);
        EXPECT_NEAR(shown[4 * x + 1], expected.red(), 2) << x;
        EXPECT_NEAR(shown[4 * x + 2], expected.green(), 2) << x;
        EXPECT_NEAR(shown[4 * x + 3], expected.blue(), 2) << x;
    }
    // The wide gamut's green lies outside sRGB: it is clipped, not kept.
    EXPECT_LT(shown[1] + shown[3], 10);

    // In place, the same bytes land in the image's colour channels.
    host.ColorCorrect(pixels.get(), nullptr);
    // The + 1 skips the leading 255: for x = 2 and c = 1, image byte 7 is compared with shown byte
    // 10.
    for (int x = 0; x < 4; ++x) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(Row()[3 * x + c], shown[4 * x + 1 + c]);
    }
}

TEST_F(DisplayCorrectionTest, AMatchingDisplayLeavesColoursAsTheyAre) {
    framework_test::ScopedEnvironment display(platform::kDisplayProfileVariable,
                                              QFile::encodeName(widePath));
    QList<int> const ids = Queue({Jpeg("wide.jpg", 8, 8, wide)});
    // The call without a current photo must come first. It changes nothing, so this row also
    // serves as the reference for the second call, where a conversion between equal profiles may
    // round by 1.
    std::vector<unsigned char> const before = Row();
    host.ColorCorrect(pixels.get(), nullptr);
    EXPECT_EQ(Row(), before) << "no current photo";
    ASSERT_TRUE(host.SetCurrentImage(ids[0], false));
    host.ColorCorrect(pixels.get(), nullptr);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(Row()[i], before[i], 1) << i;
}

}  // namespace
}  // namespace velmo::test
