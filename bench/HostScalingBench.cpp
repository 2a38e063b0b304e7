// Tiled scaling of an 8-bit 24-megapixel photo on the executor's pool
// against one whole-image call, and the background build of its preview
// pyramid, in source megapixels per second.
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "BenchImages.h"
#include "host/ImagePyramid.h"
#include "host/ImageResize.h"

namespace {

std::shared_ptr<Image<unsigned char>> const& BytePhoto() {
    static std::shared_ptr<Image<unsigned char>> const photo = [] {
        Image<float> const& source = TwentyFourMegapixelImage();
        auto bytes = std::make_shared<Image<unsigned char>>(source.organization, source.Bounds());
        for (int y = 0; y < 4000; ++y) {
            float const* in = source.At(0, y);
            unsigned char* out = bytes->At(0, y);
            // Truncates rather than rounds: 0.5 becomes 127. The photo's values lie between 0 and
            // 1 inclusive, so the product stays within 0..255 and the cast cannot overflow.
            for (int i = 0; i < 6000 * 3; ++i) out[i] = static_cast<unsigned char>(in[i] * 255.0f);
        }
        return bytes;
    }();
    return photo;
}

// Argument: tiles (0: one whole-image call); the second, the interpolation.
void BM_ScaleToPreview(benchmark::State& state) {
    int const tiles = static_cast<int>(state.range(0));
    auto const kernel = static_cast<ZkImageUtils::Interpolation>(state.range(1));
    auto const& photo = BytePhoto();
    // A quarter of the photo's width and height, so 16 source pixels fall on each preview pixel.
    IntRect const preview(0, 0, 1500, 1000);
    auto const destination = std::make_shared<Image<unsigned char>>(photo->organization, preview);
    for (auto _ : state) {
        // The whole-image call is the baseline; one tile through the pool then shows the cost of
        // the tiling itself.
        if (tiles == 0) {
            ZkImageUtils::ScaleImage<unsigned char>(*destination, *photo, photo->Bounds(), preview,
                                                    kernel);
        } else {
            ImageResize::ScaleInTiles<unsigned char>(destination, photo, photo->Bounds(), preview,
                                                     kernel, tiles);
        }
        benchmark::DoNotOptimize(destination->Data());
    }
    ReportMegapixelsPerSecond(state, photo->Bounds());
}

void BM_PyramidBuild(benchmark::State& state) {
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    auto photo = BytePhoto();
    // Stays null: the pyramid is built without a mask.
    std::shared_ptr<SingleChannelImage<unsigned char>> noMask;
    for (auto _ : state) {
        ImagePyramid pyramid;
        QEventLoop loop;
        // Connected before the build starts, so that its completion cannot be missed.
        QObject::connect(&pyramid, &ImagePyramid::PyramidCompleted, &loop, &QEventLoop::quit);
        pyramid.initialize(photo, noMask);
        // Waits only while levels are still to come. Were the build already complete and its
        // signal delivered, a loop entered now would have nothing left to end it. 4000 is the
        // photo's shorter side.
        if (pyramid.level < ImagePyramid::LevelCount(4000)) loop.exec();
        // Inside the timed loop, so clearing the pyramid counts as part of each build.
        pyramid.clear();
    }
    ReportMegapixelsPerSecond(state, photo->Bounds());
}

}  // namespace

// Five tile counts times two interpolations make ten runs.
BENCHMARK(BM_ScaleToPreview)
    ->ArgNames({"tiles", "interpolation"})
    ->ArgsProduct({{0, 1, 2, 4, 8}, {1, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PyramidBuild)->Unit(benchmark::kMillisecond)->UseRealTime();
