// The operations that sample between pixels, run on eight threads at once
// over shared sources, as re-entrant pixel code must allow.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/AnisotropicBlur.h"
#include "imaging/EightThreads.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/RotatedCopy.h"
#include "imaging/ScaleImageAbortable.h"
#include "imaging/ScaleImageSeparable.h"

namespace {

using namespace imaging_test;

// Runs sampling operations on eight threads at once and compares the samples with a reference: the
// same call made on one thread, or, for the rotated copies and the blurs, the first thread's
// result for equal input. Sources are built before the threads start and are only read by them.
// Each thread writes its own tile or its own slot k, so no lock guards the results, and they are
// compared once OnEightThreads has returned.
TEST(ParallelSampling, SeparableScalersFillTilesOfOneDestinationSeamlessly) {
    auto const src = PatternImage<unsigned char>(Rgba(), {0, 0, 50, 40});
    IntRect const srcRect{3, 2, 47, 38};
    IntRect const dstRect{0, 0, 71, 29};
    std::vector<IntRect> const tiles = EightSquaresOf(dstRect);
    for (int kernel = 0; kernel < 3; ++kernel) {
        auto const scale = [&](Image<unsigned char>& dst) {
            if (kernel == 0) ZkImageUtils::ScaleImageBilinear(dst, src, srcRect, dstRect);
            if (kernel == 1) ZkImageUtils::ScaleImageBicubic(dst, src, srcRect, dstRect);
            if (kernel == 2) ZkImageUtils::ScaleImageLanczos(dst, src, srcRect, dstRect, 2);
        };
        Image<unsigned char> tiled(Rgba(), dstRect);
        OnEightThreads([&](int k) {
            // The split may give fewer tiles than there are threads; those left over have nothing
            // to do.
            if (k >= static_cast<int>(tiles.size())) return;
            Image<unsigned char> view(tiled, tiles[k]);
            // The view limits what is written, while scale still passes the whole dstRect. The
            // mapping from source to destination is thus the same in every tile: 44 by 36 source
            // pixels onto 71 by 29, enlarging across and shrinking down.
            scale(view);
        });
        Image<unsigned char> whole(Rgba(), dstRect);
        scale(whole);
        EXPECT_EQ(Samples(tiled), Samples(whole)) << kernel;
    }
}

TEST(ParallelSampling, AbortableScaleAndRotatedCopiesShareTheirSources) {
    auto const src = PatternImage<float>(Rgba(), {0, 0, 37, 29});
    SingleChannelImage<unsigned short> mask({0, 0, 30, 20});
    Fill(mask, PatternValue<unsigned short>);
    // The second matrix is the first one transposed, which for a rotation is its inverse: 0.6 *
    // 0.6 + 0.8 * 0.8 = 1, and 0.6 * 0.8 - 0.8 * 0.6 = 0.
    RotationTransform const turn{{{0.6, -0.8}, {0.8, 0.6}}, {{0.6, 0.8}, {-0.8, 0.6}}};
    // Destination sizes that take every branch of the dispatch.
    IntRect const sizes[kEightThreads] = {{0, 0, 37, 29}, {0, 0, 50, 40}, {0, 0, 20, 29},
                                          {0, 0, 37, 10}, {0, 0, 12, 9},  {0, 0, 20, 60},
                                          {0, 0, 60, 12}, {0, 0, 1, 1}};
    std::vector<std::unique_ptr<Image<float>>> scaled(kEightThreads);
    std::vector<std::shared_ptr<SingleChannelImage<unsigned short>>> copies(kEightThreads);
    OnEightThreads([&](int k) {
        scaled[k] = std::make_unique<Image<float>>(Rgba(), sizes[k]);
        EXPECT_EQ(ZkImageUtils::ScaleImage(src, *scaled[k], nullptr, nullptr, 0, 1), kZkSuccess);
        copies[k] = ZkImageUtils::CreateRotatedCopy(turn, IntRect{0, 0, 30, 20}, mask);
    });
    for (int k = 0; k < kEightThreads; ++k) {
        Image<float> alone(Rgba(), sizes[k]);
        ASSERT_EQ(ZkImageUtils::ScaleImage(src, alone, nullptr, nullptr, 0, 1), kZkSuccess);
        EXPECT_EQ(Samples(*scaled[k]), Samples(alone)) << k;
        // Every thread rotated the same mask by the same transform, so the copies must agree among
        // themselves; the first serves as the reference.
        EXPECT_EQ(Samples(*copies[k]), Samples(*copies[0])) << k;
    }
}

TEST(ParallelSampling, EdgeBlursOfSeparateImagesReadOneGuide) {
    IntRect const bounds{0, 0, 33, 27};
    SingleChannelImage<unsigned short> guide(bounds);
    Fill(guide, PatternValue<unsigned short>);
    std::vector<std::unique_ptr<Image<unsigned short>>> images;
    for (int k = 0; k < kEightThreads; ++k) {
        images.push_back(
            std::make_unique<Image<unsigned short>>(PatternImage<unsigned short>(Rgb(), bounds)));
    }
    OnEightThreads([&](int k) {
        // The tester, sink and progress belong to one call, which leaves the guide as the only
        // image the threads share.
        CountingTester tester;
        RecordingSink sink;
        ProgressRange progress(&sink, 0, 1);
        ZkImageUtils::AnisotropicBlur(*images[k], guide, 0.1, tester, progress);
    });
    for (int k = 1; k < kEightThreads; ++k)
        EXPECT_EQ(Samples(*images[k]), Samples(*images[0])) << k;
    // Equal images alone would also come from a blur that changes nothing, so the result must
    // differ from the unblurred pattern.
    EXPECT_NE(Samples(*images[0]), Samples(PatternImage<unsigned short>(Rgb(), bounds)));
}

}  // namespace
