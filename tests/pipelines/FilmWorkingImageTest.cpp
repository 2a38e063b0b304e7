/*
 * Holds the film working image to exact results on small images: integer pixels must come back
 * unchanged after a fill and a full-strength blend, and a table fixes what single values become in
 * byte, 16-bit and float tiles. Both blend into the image that the test then reads, so expected
 * samples are copied out first or the tile starts at zero. The last test covers the intensity a
 * task takes from its parameters.
 */
#include <gtest/gtest.h>

#include "framework/ParameterKey.h"
#include "imaging/ImageTestSupport.h"
#include "pipelines/FilmWorkingImage.h"
#include "pipelines/LookBuilders.h"

// The working image of a film task: filled from the block on the 0..1 scale
// and blended back at the output intensity.
namespace {

TEST(WriteBack, EightAndSixteenBitValuesSurviveTheWorkingImage) {
    // One pixel for each byte value, 0 to 255. Write-back truncates, so a float landing just below
    // its integer would come back one lower.
    Image<unsigned char> bytes(imaging_test::Rgb(), IntRect(0, 0, 256, 1));
    imaging_test::Fill(bytes, [](int x, int, int) { return x; });
    Image<float> working(imaging_test::Rgb(), bytes.Bounds());
    FilmWorkingImage::Fill(bytes, working);
    auto const before = imaging_test::Samples(bytes);
    FilmWorkingImage::BlendIntoTile(working, bytes, 1.0f);
    EXPECT_EQ(imaging_test::Samples(bytes), before);

    // The 16-bit scale ends at 32768, not 65535, hence 32769 pixels to include both ends.
    Image<unsigned short> words(imaging_test::Rgb(), IntRect(0, 0, 32769, 1));
    imaging_test::Fill(words, [](int x, int, int) { return x; });
    Image<float> wide(imaging_test::Rgb(), words.Bounds());
    FilmWorkingImage::Fill(words, wide);
    auto const wordsBefore = imaging_test::Samples(words);
    FilmWorkingImage::BlendIntoTile(wide, words, 1.0f);
    EXPECT_EQ(imaging_test::Samples(words), wordsBefore);
}

// A working value and intensity, then the results expected on a tile of zeros, where the blend
// comes to working times intensity.
struct BlendCase {
    float working, intensity;
    int byte, word;
    float value;
};

class WriteBackRule : public testing::TestWithParam<BlendCase> {};

TEST_P(WriteBackRule, ClampsAndTruncatesIntegersButNotFloats) {
    BlendCase const& c = GetParam();
    // Alpha holds the working value too, so a blend that wrote alpha would show in the checks
    // below.
    Image<float> working =
        imaging_test::ConstantImage<float>(imaging_test::Rgba(), {0, 0, 1, 1}, c.working);
    Image<unsigned char> byte =
        imaging_test::ConstantImage<unsigned char>(imaging_test::Rgba(), {0, 0, 1, 1}, 0);
    Image<unsigned short> word =
        imaging_test::ConstantImage<unsigned short>(imaging_test::Rgba(), {0, 0, 1, 1}, 0);
    Image<float> real =
        imaging_test::ConstantImage<float>(imaging_test::Rgba(), {0, 0, 1, 1}, 0.0f);
    FilmWorkingImage::BlendIntoTile(working, byte, c.intensity);
    FilmWorkingImage::BlendIntoTile(working, word, c.intensity);
    FilmWorkingImage::BlendIntoTile(working, real, c.intensity);
    // Each tile is read at a different colour channel, so the three are covered between them.
    EXPECT_EQ(byte.At(0, 0)[0], c.byte);
    EXPECT_EQ(word.At(0, 0)[2], c.word);
    EXPECT_FLOAT_EQ(real.At(0, 0)[1], c.value);
    EXPECT_EQ(byte.At(0, 0)[3], 0);  // alpha keeps the tile's value
    EXPECT_EQ(real.At(0, 0)[3], 0.0f);
}

// For 0.999, 254.745 becomes 254 and 32735.2 becomes 32735; rounding would give 255. At half
// intensity 0.8 gives 0.4, so 102 and 13107.2 cut to 13107. Floats keep -0.2 and 1.4.
INSTANTIATE_TEST_SUITE_P(Table, WriteBackRule,
                         testing::Values(BlendCase{1.0f, 1.0f, 255, 32768, 1.0f},
                                         BlendCase{0.999f, 1.0f, 254, 32735, 0.999f},
                                         BlendCase{-0.2f, 1.0f, 0, 0, -0.2f},
                                         BlendCase{1.4f, 1.0f, 255, 32768, 1.4f},
                                         BlendCase{0.8f, 0.5f, 102, 13107, 0.4f},
                                         BlendCase{0.8f, 0.0f, 0, 0, 0.0f}));

TEST(OutputIntensity, IsIntnPercentUnlessTheResultGoesToANewLayer) {
    FilterParameters p;
    RenderParameters<unsigned char> params;
    params.parameters = &p;
    EXPECT_EQ(OutputIntensity(params), 0.0f);  // missing key
    p.SetParameter("Intn"_key, 50);
    EXPECT_FLOAT_EQ(OutputIntensity(params), 0.5f);
    // The key still holds 50, so a result of 1 shows that the flag overrides it.
    params.applyingInNewLayer = true;
    EXPECT_EQ(OutputIntensity(params), 1.0f);
}

}  // namespace
