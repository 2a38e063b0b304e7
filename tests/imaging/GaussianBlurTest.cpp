/*
 * Checks GaussianBlur, GaussianBlurReach and LineFilter against slow references written out here,
 * which run one line or one pixel at a time in double precision. A parameterised test blurs a
 * pattern image with both the reference and the real code and compares every sample exactly, with
 * one thread and with three. Sigma below 0.5 goes to the direct 5 x 5 reference and larger values
 * to the recursive one, so the choice made here has to agree with the one inside GaussianBlur. The
 * remaining tests pin down edge handling, skipped images, alpha, progress reports, polling and
 * what a cancelled blur leaves in the image.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "imaging/CpuFeatures.h"
#include "imaging/GaussianBlur.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/NumericHelpers.h"
#include "imaging/RecursiveLines.h"

namespace {

using namespace imaging_test;

// Maps sigma to the filter's internal width q and expands q into the recursion weights. For sigma
// 2.7, q is 0.98711 * 2.7 - 0.9633, about 1.702.
RecursiveCoefficients TextbookCoefficients(double sigma) {
    // The square root turns imaginary once sigma passes about 3.72, so larger values need the
    // linear formula; the switch comes well before that, at 2.5.
    double const q = sigma >= 2.5 ? 0.98711 * sigma - 0.9633
                                  : 3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891 * sigma);
    RecursiveCoefficients c;
    c.b0 = 1.57825 + 2.44413 * q + 1.4281 * q * q + 0.422205 * q * q * q;
    c.b1 = 2.44413 * q + 2.85619 * q * q + 1.26661 * q * q * q;
    c.b2 = -(1.4281 * q * q + 1.26661 * q * q * q);
    c.b3 = 0.422205 * q * q * q;
    // With this gain the input weight and the three feedback weights add up to 1, so a constant
    // line passes through unchanged.
    c.gain = 1.0 - (c.b1 + c.b2 + c.b3) / c.b0;
    return c;
}

// One line filtered straight from the textbook recurrences, with p samples of
// margin on either side.
void ReferenceLine(float* x, int length, std::ptrdiff_t step, RecursiveCoefficients const& c, int p,
                   bool extendEdges) {
    // The margin p must be at least 3, because the first forward step at index p reads three
    // samples back and would otherwise leave the array.
    std::vector<double> f(length + 2 * p), r(length + 2 * p);
    for (int i = 0; i < length + 2 * p; ++i) {
        // Clamping also keeps the read within the line where the margin is filled with zeros,
        // since x is only indexed when the sample is inside or edges are extended.
        int const at = std::clamp(i - p, 0, length - 1);
        bool const inside = i >= p && i < p + length;
        f[i] = inside || extendEdges ? x[at * step] : 0.0;
    }
    // Runs in place: entries before p keep their raw margin values and seed the recursion, while
    // each later entry is built from results already stored.
    for (int i = p; i < length + 2 * p; ++i) {
        f[i] = c.gain * f[i] + (c.b1 * f[i - 1] + c.b2 * f[i - 2] + c.b3 * f[i - 3]) / c.b0;
    }
    int const n = length + 2 * p;
    // The backward pass has nothing behind it at the far end, so its first three values are taken
    // from the forward result there.
    r[n - 1] = f[n - 1], r[n - 2] = f[n - 2], r[n - 3] = f[n - 3];
    // Stops at p because nothing to the left of the line is read afterwards.
    for (int j = n - 4; j >= p; --j) {
        r[j] = c.gain * f[j] + (c.b1 * r[j + 1] + c.b2 * r[j + 2] + c.b3 * r[j + 3]) / c.b0;
    }
    // Precision drops to float only here, once both passes are done; rounding between them would
    // change the final bits.
    for (int i = 0; i < length; ++i) x[i * step] = static_cast<float>(r[p + i]);
}

// Line-at-a-time recursive Gaussian: the blur, which filters lines side by
// side, must match it bit for bit.
void ReferenceRecursiveBlur(Image<float>& image, double sigma, bool extendEdges) {
    RecursiveCoefficients const coefficients = TextbookCoefficients(sigma);
    // The margin grows with sigma and is rounded to the nearest whole sample. For sigma 3.2 it is
    // 19 with extended edges (19.2 rounded) and 10 without (9.6 rounded).
    int const k = static_cast<int>(std::floor((extendEdges ? 6.0 : 3.0) * sigma + 0.5));
    // Small sigmas get a minimum of 10 samples with extended edges and 3 without, 3 being the
    // least that ReferenceLine can work with. Sigma 0.7 extended would give 4 and is raised to 10.
    int const p = extendEdges ? (k > 9 ? k : 10) : (k > 2 ? k : 3);
    IntRect const& b = image.Bounds();
    // Goes through every sample of a pixel, so alpha is blurred here like a colour, unlike in the
    // direct kernel.
    for (int c = 0; c < image.pixelStep; ++c) {
        for (int y = b.top; y < b.bottom; ++y) {
            ReferenceLine(image.At(b.left, y) + c, b.Width(), image.pixelStep, coefficients, p,
                          extendEdges);
        }
        // Columns must come after all rows of the channel, as they filter the rows' results.
        for (int x = b.left; x < b.right; ++x) {
            ReferenceLine(image.At(x, b.top) + c, b.Height(), image.rowStep, coefficients, p,
                          extendEdges);
        }
    }
}

// The direct 5 x 5 kernel pixel by pixel.
void ReferenceDirectBlur(Image<float>& image, double sigma, bool extendEdges) {
    // Reads come from this copy, since pixels already blurred in the image would otherwise feed
    // into their neighbours.
    Image<float> copy(image.organization, image.Bounds());
    copy.buffer.CopyFrom(image.Bounds(), image.buffer);
    IntRect const& b = image.Bounds();
    auto sample = [&](int x, int y, int c) -> float {
        if (!extendEdges && (x < b.left || x >= b.right || y < b.top || y >= b.bottom)) return 0;
        auto mirror = [](int v, int low, int high) {
            // The pattern repeats every 2 * width - 1 samples. For low 0 and high 4 the period is
            // 7: position 4 reads 2, 5 reads 1, 6 reads 0, and 7 starts again at 0. A range one
            // pixel wide has period 1 and keeps reading that pixel.
            int m = low + Positive_iMod(v - low, 2 * (high - low) - 1);
            return m > high - 1 ? 2 * high - 2 - m : m;
        };
        return copy.At(mirror(x, b.left, b.right), mirror(y, b.top, b.bottom))[c];
    };
    double w[5][5], sum = 0;
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 5; ++i) {
            w[j][i] = std::exp(-((2 - i) * (2 - i) + (2 - j) * (2 - j)) / (2.0 * sigma * sigma));
            sum += w[j][i];
        }
    }
    PixelOrganization const& layout = image.organization;
    for (int x = b.left; x < b.right; ++x) {
        for (int y = b.top; y < b.bottom; ++y) {
            // A fully transparent pixel keeps its colour, though its colour still counts towards
            // its neighbours.
            if (layout.hasAlpha && copy.At(x, y)[layout.AlphaIndex()] == 0) continue;
            for (int c = 0; c < layout.colorChannels; ++c) {
                double v = 0;
                // Floating-point sums depend on their order, so adding row by row and multiplying
                // by the reciprocal of the sum, rather than dividing by it, are part of what is
                // compared bit for bit.
                for (int j = 0; j < 5; ++j) {
                    for (int i = 0; i < 5; ++i)
                        v += sample(x - 2 + i, y - 2 + j, c) * (w[j][i] * (1.0 / sum));
                }
                image.At(x, y)[c] = static_cast<float>(v);
            }
        }
    }
}

struct BlurCase {
    double sigma;
    bool extendEdges;
    IntRect bounds;
    PixelOrganization layout;
};

class BlurMatchesReference : public testing::TestWithParam<BlurCase> {};

TEST_P(BlurMatchesReference, BitForBit) {
    BlurCase const& c = GetParam();
    auto expected = PatternImage<float>(c.layout, c.bounds);
    if (c.sigma < 0.5) {
        ReferenceDirectBlur(expected, c.sigma, c.extendEdges);
    } else {
        ReferenceRecursiveBlur(expected, c.sigma, c.extendEdges);
    }
    // The expected image is computed once; a thread count that changed any sample would show up
    // here.
    for (int threads : {1, 3}) {
        auto image = PatternImage<float>(c.layout, c.bounds);
        CountingTester tester;
        EXPECT_EQ(GaussianBlur(image, c.sigma, tester, c.extendEdges, nullptr, 0, 1, threads),
                  kZkSuccess);
        EXPECT_EQ(Samples(image), Samples(expected)) << threads << " threads";
    }
}

// Sigma 0.3 and 0.45 exercise the direct kernel. Of the recursive cases, 0.7 uses the square root
// formula for q, while 3.2 and 12.0 use the linear one. Several bounds start away from the origin
// to catch code that assumes 0, 0.
INSTANTIATE_TEST_SUITE_P(Sigmas, BlurMatchesReference,
                         testing::Values(BlurCase{0.7, true, {3, -2, 24, 17}, Rgb()},
                                         BlurCase{3.2, true, {0, 0, 37, 11}, Rgba()},
                                         BlurCase{3.2, false, {0, 0, 9, 30}, Gray()},
                                         BlurCase{12.0, true, {-5, 0, 20, 19}, Rgb()},
                                         BlurCase{0.3, true, {1, 1, 35, 20}, Rgb()},
                                         BlurCase{0.45, false, {0, 0, 17, 5}, Rgba()}),
                         [](testing::TestParamInfo<BlurCase> const& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants them unique, hence sigma times 100 and the index at
                             // the end. The fourth case becomes Sigma1200Extended3.
                             return "Sigma" +
                                    std::to_string(static_cast<int>(info.param.sigma * 100)) +
                                    (info.param.extendEdges ? "Extended" : "ZeroEdges") +
                                    std::to_string(info.index);
                         });

// Groups of lines side by side, as the columns of a three-channel image, in
// every instruction set the processor has: each written line takes the bits
// of the line filtered alone, the others keep theirs. Values the recursion
// carries through (NaN, infinity) stay in their own line.
template <int Lanes>
void ExpectLinesAsFilteredAlone(int lanes, int lanesDone, int length, int margin,
                                bool extendEdges) {
    // False stands for SSE2. AVX2 is added only when the processor has it, because its
    // instructions would stop the program elsewhere.
    std::vector<bool> sets{false};
    if (ProcessorHasAvx2()) sets.push_back(true);
    RecursiveCoefficients const c = TextbookCoefficients(2.7);
    // Two spare columns, along with channels 0 and 2, lie beside the filtered lines, so a write
    // that strays there shows up in the comparison of the whole buffer.
    int const width = lanes + 2;
    std::ptrdiff_t const rowStep = static_cast<std::ptrdiff_t>(width) * 3;
    std::vector<float> original(static_cast<std::size_t>(rowStep) * length);
    for (std::size_t i = 0; i < original.size(); ++i) {
        original[i] = static_cast<float>((i * 37) % 101) / 50.0f - 0.5f;
    }
    original[rowStep * (length / 2) + 3 * 1 + 1] = std::numeric_limits<float>::quiet_NaN();
    original[rowStep * (length - 1) + 3 * (lanes - 1) + 1] = std::numeric_limits<float>::infinity();
    std::vector<float> expected = original;
    for (int r = 0; r < lanesDone; ++r) {
        ReferenceLine(expected.data() + 3 * r + 1, length, rowStep, c, margin, extendEdges);
    }
    for (bool avx2 : sets) {
        std::vector<float> image = original;
        LineFilter<Lanes> filter(length, margin, c, extendEdges, avx2);
        // The lines are the columns of channel 1: neighbouring lines lie 3 floats apart, and
        // successive samples of a line lie one row apart.
        LineGroup const lines{image.data() + 1, 3, rowStep, lanes, length};
        filter.Forward(lines);
        // Needs the state left by Forward on the same filter, and stores only the first lanesDone
        // lines.
        filter.Backward(lines, lanesDone);
        // Compares bit patterns because a NaN never equals itself as a float.
        EXPECT_EQ(imaging_test::FloatBits(image), imaging_test::FloatBits(expected))
            << Lanes << " lanes, " << lanes << " lines, " << lanesDone << " written, length "
            << length << ", margin " << margin << (extendEdges ? ", extended" : ", zero edges")
            << (avx2 ? ", AVX2" : ", SSE2");
    }
}

// Length 4 is the shortest line the blur filters and margin 3 the smallest it uses. The calls with
// 13 and 3 lines leave some of the lanes idle.
TEST(RecursiveLines, EveryInstructionSetGivesTheBitsOfLinesFilteredAlone) {
    for (bool extendEdges : {true, false}) {
        for (int length : {4, 7, 64, 131}) {
            for (int margin : {3, 12}) {
                ExpectLinesAsFilteredAlone<16>(16, 16, length, margin, extendEdges);
                ExpectLinesAsFilteredAlone<16>(13, 9, length, margin, extendEdges);
                ExpectLinesAsFilteredAlone<32>(32, 32, length, margin, extendEdges);
                ExpectLinesAsFilteredAlone<32>(3, 3, length, margin, extendEdges);
            }
        }
    }
}

// The two recursive values fit 16 * sigma + 4: 8 + 4 = 12 at sigma 0.5, and 160 + 4 = 164 at sigma
// 10.
TEST(GaussianBlurReach, DirectKernelTwoPixelsRecursiveSixteenSigma) {
    EXPECT_EQ(GaussianBlurReach(0.0), 0);
    EXPECT_EQ(GaussianBlurReach(0.35), 2);
    EXPECT_EQ(GaussianBlurReach(0.5), 12);
    EXPECT_EQ(GaussianBlurReach(10.0), 164);
}

// Callers cannot count on a final progress report, because such a blur returns without making one.
TEST(GaussianBlur, TinySigmaLeavesTheImageAloneAndPollsNothing) {
    for (double sigma : {0.0, 0.005, 0.0099}) {
        auto image = PatternImage<float>(Rgb(), {0, 0, 9, 9});
        CountingTester tester;
        RecordingSink sink;
        GaussianBlur(image, sigma, tester, true, &sink, 0, 1);
        EXPECT_EQ(Samples(image), Samples(PatternImage<float>(Rgb(), {0, 0, 9, 9})));
        EXPECT_EQ(tester.polls, 0);
        EXPECT_TRUE(sink.reports.empty());
    }
}

// The 1 x 1 image is too small for the recursive filter and must come back as it was, while sigma
// 40 needs a margin far wider than any of the images. The tolerance allows for rounding in the
// weighted sums.
TEST(GaussianBlur, ConstantImageStaysConstantUpToTheEdgesWithBothMethods) {
    for (double sigma : {0.02, 0.3, 0.5, 1.7, 6.0, 40.0}) {
        for (IntRect bounds : {IntRect{0, 0, 1, 1}, IntRect{0, 0, 4, 4}, IntRect{2, 3, 40, 27}}) {
            auto image = ConstantImage<float>(Rgb(), bounds, 0.6f);
            CountingTester tester;
            GaussianBlur(image, sigma, tester, true, nullptr, 0, 1);
            for (float v : Samples(image)) ASSERT_NEAR(v, 0.6f, 1e-5) << sigma;
        }
    }
}

// A corner loses weight to the zeros on two sides and the middle of an edge on one, which gives
// the order corner, edge, centre.
TEST(GaussianBlur, WithoutExtendedEdgesAConstantDarkensTowardsTheEdges) {
    for (double sigma : {0.4, 2.0}) {
        auto image = ConstantImage<float>(Gray(), {0, 0, 20, 20}, 1.0f);
        CountingTester tester;
        GaussianBlur(image, sigma, tester, false, nullptr, 0, 1);
        EXPECT_LT(image.At(0, 0)[0], image.At(0, 10)[0]);
        EXPECT_LT(image.At(0, 10)[0], image.At(10, 10)[0]);
    }
}

TEST(GaussianBlur, EmptyImagesAreLeftAloneByBothMethods) {
    for (double sigma : {0.3, 2.0}) {
        for (bool extendEdges : {true, false}) {
            for (IntRect bounds : {IntRect{}, IntRect{0, 0, 0, 5}, IntRect{3, 3, 8, 3}}) {
                Image<float> image(Rgb(), bounds);
                CountingTester tester;
                RecordingSink sink;
                EXPECT_EQ(GaussianBlur(image, sigma, tester, extendEdges, &sink, 0, 1), kZkSuccess);
                EXPECT_EQ(tester.polls, 0);
                EXPECT_TRUE(sink.reports.empty());
            }
        }
    }
}

// One short side is enough to skip both passes; 4 x 4 is the smallest image that changes.
TEST(GaussianBlur, RecursiveFilterSkipsImagesThreePixelsOrFewerAcross) {
    for (IntRect bounds : {IntRect{0, 0, 3, 10}, IntRect{0, 0, 10, 3}}) {
        auto image = PatternImage<float>(Rgb(), bounds);
        CountingTester tester;
        GaussianBlur(image, 2.0, tester, true, nullptr, 0, 1);
        EXPECT_EQ(Samples(image), Samples(PatternImage<float>(Rgb(), bounds)));
    }
    auto image = PatternImage<float>(Rgb(), {0, 0, 4, 4});
    CountingTester tester;
    GaussianBlur(image, 2.0, tester, true, nullptr, 0, 1);
    EXPECT_NE(Samples(image), Samples(PatternImage<float>(Rgb(), {0, 0, 4, 4})));
}

// Pixel (4, 4) has to change, as otherwise a blur that did nothing would pass the other checks.
TEST(GaussianBlur, DirectKernelKeepsAlphaAndTransparentPixels) {
    auto image = PatternImage<float>(Rgba(), {0, 0, 8, 8});
    image.At(3, 3)[3] = 0.0f;
    auto const before = PatternImage<float>(Rgba(), {0, 0, 8, 8});
    CountingTester tester;
    GaussianBlur(image, 0.4, tester, true, nullptr, 0, 1);
    EXPECT_EQ(PixelAt(image, 3, 3)[0], PixelAt(before, 3, 3)[0]);
    EXPECT_NE(PixelAt(image, 4, 4)[0], PixelAt(before, 4, 4)[0]);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(image.At(x, y)[3], x == 3 && y == 3 ? 0.0f : before.At(x, y)[3]);
        }
    }
}

// A channel takes 6 rows and 10 columns, so 16 reports and 16 polls, and 48 of each for three
// channels. Each pass gets half of its channel's third whatever its line count, so columns begin
// at 1/6. Reports precede the work, which keeps the last one below 1.
TEST(GaussianBlur, RecursiveProgressSplitsChannelsAndPasses) {
    auto image = PatternImage<float>(Rgb(), {0, 0, 10, 6});
    CountingTester tester;
    RecordingSink sink;
    GaussianBlur(image, 1.0, tester, true, &sink, 0, 1);
    ASSERT_EQ(sink.reports.size(), 3u * (6 + 10));
    EXPECT_EQ(sink.reports[0], 0.0);
    EXPECT_DOUBLE_EQ(sink.reports[6], 1.0 / 6);   // first vertical pass begins
    EXPECT_DOUBLE_EQ(sink.reports[16], 1.0 / 3);  // second channel begins
    EXPECT_LT(sink.reports.back(), 1.0);
    EXPECT_EQ(tester.polls, 3 * (6 + 10));
}

// The range 0.2 to 0.6 is shared by four columns, 0.1 each, so the first report is 0.3 and the
// last reaches the end exactly.
TEST(GaussianBlur, DirectKernelReportsAfterEachColumn) {
    auto image = PatternImage<float>(Rgb(), {0, 0, 4, 3});
    CountingTester tester;
    RecordingSink sink;
    GaussianBlur(image, 0.3, tester, true, &sink, 0.2, 0.6);
    ASSERT_EQ(sink.reports.size(), 4u);
    EXPECT_DOUBLE_EQ(sink.reports[0], 0.3);
    EXPECT_DOUBLE_EQ(sink.reports[3], 0.6);
}

// The third poll cancels, and a poll comes before each column, so columns 0 and 1 are done. The
// return value does not tell the caller that the image is only partly blurred.
TEST(GaussianBlur, CancelInTheDirectKernelKeepsFinishedColumnsAndSucceeds) {
    auto image = PatternImage<float>(Rgb(), {0, 0, 20, 6});
    auto blurredWhole = PatternImage<float>(Rgb(), {0, 0, 20, 6});
    CountingTester never;
    GaussianBlur(blurredWhole, 0.4, never, true, nullptr, 0, 1);
    CountingTester tester(3);
    EXPECT_EQ(GaussianBlur(image, 0.4, tester, true, nullptr, 0, 1), kZkSuccess);
    auto const original = PatternImage<float>(Rgb(), {0, 0, 20, 6});
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 6; ++y) {
            EXPECT_EQ(PixelAt(image, x, y), PixelAt(x < 2 ? blurredWhole : original, x, y));
        }
    }
}

// Unlike the direct kernel, this method reports a cancel by exception. Polls 1 to 12 belong to the
// rows and 13 to 15 to columns 0 to 2; the 16th cancels before column 3 is written.
TEST(GaussianBlur, CancelInTheRecursiveFilterThrowsAfterTheLinesWhoseTurnCame) {
    auto image = PatternImage<float>(Gray(), {0, 0, 12, 12});
    auto expected = PatternImage<float>(Gray(), {0, 0, 12, 12});
    CountingTester tester(12 + 4);  // the horizontal pass, then three columns
    EXPECT_THROW(GaussianBlur(image, 1.5, tester, true, nullptr, 0, 1), RenderAbortException);
    ReferenceRecursiveBlur(expected, 1.5, true);
    // Columns 0..2 are finished, the rest hold the horizontal pass only.
    EXPECT_EQ(PixelAt(image, 2, 5), PixelAt(expected, 2, 5));
    EXPECT_NE(PixelAt(image, 3, 5), PixelAt(expected, 3, 5));
}

}  // namespace
