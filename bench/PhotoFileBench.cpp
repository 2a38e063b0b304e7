// Reading, turning and writing photo files of camera size.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "host/ImageIO.h"
#include "host/Translate.h"

namespace {

QString const kPhoto = QStringLiteral("/usr/share/backgrounds/mate/nature/RainDrops.jpg");

void ReportMegapixels(benchmark::State& state, IntRect const& area) {
    state.counters["MP/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * area.Width() * area.Height() / 1e6,
        benchmark::Counter::kIsRate);
}

// The photo read once; null when the photo is not installed.
ImageIO* Photo() {
    static ImageIO* const photo = [] {
        static ImageIO io;
        if (!QFile::exists(kPhoto)) return static_cast<ImageIO*>(nullptr);
        io.ReadImage(kPhoto);
        return &io;
    }();
    return photo;
}

// A 24-megapixel three-channel buffer of the given sample size.
std::shared_ptr<ZkImageBuffer> CameraBuffer(int channelBytes) {
    auto buffer = std::make_shared<ZkImageBuffer>(IntRect(0, 0, 6000, 4000), channelBytes, 3);
    for (int y = 0; y < 4000; ++y) {
        std::uint8_t* row = buffer->PixelAddress(0, y);
        for (int i = 0; i < buffer->rowBytes; ++i) row[i] = static_cast<std::uint8_t>(i * 7 + y);
    }
    return buffer;
}

void BM_ReadJpegPhoto(benchmark::State& state) {
    if (!Photo()) return state.SkipWithError("mate-backgrounds is not installed");
    for (auto _ : state) {
        ImageIO io;
        io.ReadImage(kPhoto);
        benchmark::DoNotOptimize(io.InputBuffer()->data);
    }
    ReportMegapixels(state, Photo()->InputBuffer()->bounds);
}
BENCHMARK(BM_ReadJpegPhoto)->Unit(benchmark::kMillisecond);

// Argument: 0 JPEG, 1 TIFF.
void BM_WritePhoto(benchmark::State& state) {
    if (!Photo()) return state.SkipWithError("mate-backgrounds is not installed");
    QTemporaryDir const dir;
    QString const target = dir.filePath(state.range(0) ? "copy.tif" : "copy.jpg");
    for (auto _ : state) Photo()->WriteImage(kPhoto, target, Photo()->InputBuffer(), 0.9f);
    ReportMegapixels(state, Photo()->InputBuffer()->bounds);
}
BENCHMARK(BM_WritePhoto)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 24-megapixel 16-bit copy, as a render of a deep photo is saved. Peak memory:
// run alone with --benchmark_filter=BM_WriteSixteenBitTiff under /usr/bin/time -v.
void BM_WriteSixteenBitTiff(benchmark::State& state) {
    if (!Photo()) return state.SkipWithError("mate-backgrounds is not installed");
    std::shared_ptr<ZkImageBuffer> const buffer = CameraBuffer(2);
    QTemporaryDir const dir;
    QString const target = dir.filePath("copy.tif");
    for (auto _ : state) Photo()->WriteImage(kPhoto, target, buffer, 0.9f);
    ReportMegapixels(state, buffer->bounds);
}
BENCHMARK(BM_WriteSixteenBitTiff)->Unit(benchmark::kMillisecond);

// Argument: bytes per channel.
void BM_TurnUpright(benchmark::State& state) {
    std::shared_ptr<ZkImageBuffer> const buffer = CameraBuffer(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(TurnedUpright(*buffer, 6)->data);
    ReportMegapixels(state, buffer->bounds);
}
BENCHMARK(BM_TurnUpright)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
