// The Color Film look on a 24-megapixel photo through the render engine, on
// every core, at 8 and 16 bits.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "effects/FilmCodes.h"
#include "effects/FilmRenderValues.h"
#include "framework/Filter.h"
#include "framework/ParameterKey.h"
#include "framework/ZkProcess.h"
#include "host/ImageIO.h"
#include "imaging/ScaleImage.h"
#include "pipelines/ColorFilmRenderPipeline.h"

namespace {

QString const kPhoto = QStringLiteral("/usr/share/backgrounds/mate/nature/RainDrops.jpg");
IntRect const k24Megapixels(0, 0, 6000, 4000);
// Three samples per pixel and no fourth one, which the sample counts in the loops below rely on.
PixelOrganization const kRgb(kColorSpaceRGB, 3, false);

// The Color Film pipelines without the rest of the filter.
class ColorFilmLook : public Filter {
public:
    char const* GetFilterUniqueString() const override { return "Color Film look"; }
    void RegisterParameterTypes() override {}
    QString GetInternalFilterName() const override { return "ColorFilm"; }
    QString GetPreviousUserSettingPath() override { return {}; }
    RenderPipeline<unsigned char>& Get8BitRenderPipeline() override { return pipeline8; }
    RenderPipeline<unsigned short>& Get16BitRenderPipeline() override { return pipeline16; }

private:
    // Each pipeline is handed this filter while the filter is still being constructed. The getters
    // above return references to these members, so the references are valid only as long as the
    // filter lives.
    ColorFilmRenderPipeline<unsigned char> pipeline8{this};
    ColorFilmRenderPipeline<unsigned short> pipeline16{this};
};

// The photo enlarged to 6000 x 4000; null when mate-backgrounds is not installed.
std::shared_ptr<ZkImageBuffer> const& PhotoBytes() {
    // Loaded on the first call and kept for the program's life. A failed load is kept too: the
    // null pointer is returned from then on without another attempt.
    static std::shared_ptr<ZkImageBuffer> const photo = [] {
        ImageIO io;
        try {
            io.ReadImage(kPhoto);
        } catch (...) {
            // Any failure to read becomes a null pointer, which the benchmark turns into a skip;
            // an exception let through here would end the whole run instead.
            return std::shared_ptr<ZkImageBuffer>();
        }
        // One byte per sample, three samples per pixel.
        auto large = std::make_shared<ZkImageBuffer>(k24Megapixels, 1, 3);
        // The image is made on the buffer, so scaling into it fills the buffer that is returned.
        Image<unsigned char> destination(kRgb, *large);
        Image<unsigned char> const source(kRgb, *io.InputBuffer());
        // The whole source is stretched over the whole target, so a photo that is not 3:2 changes
        // its proportions.
        ZkImageUtils::ScaleImage(destination, source, source.Bounds(), k24Megapixels,
                                 ZkImageUtils::kInterpolateLinear);
        return large;
    }();
    return photo;
}

// The same at 16 bits.
std::shared_ptr<ZkImageBuffer> const& PhotoWords() {
    static std::shared_ptr<ZkImageBuffer> const photo = [] {
        auto const& bytes = PhotoBytes();
        // Without the 8-bit photo there is nothing to widen, so the null pointer is passed on.
        if (!bytes) return std::shared_ptr<ZkImageBuffer>();
        auto words = std::make_shared<ZkImageBuffer>(k24Megapixels, 2, 3);
        for (int y = 0; y < k24Megapixels.bottom; ++y) {
            auto const* in = bytes->PixelAddress(0, y);
            // Pixel addresses are byte pointers; the cast needs each row to start at an address
            // aligned for 16-bit values.
            auto* out = reinterpret_cast<unsigned short*>(words->PixelAddress(0, y));
            // Counts samples, not pixels: 6000 x 3 = 18,000 in each row.
            for (int i = 0; i < k24Megapixels.right * 3; ++i) {
                // Maps 0..255 onto 0..32768, not 65535, adding about half the divisor to round to
                // nearest. An input of 255 gives 8355968 / 255 = 32768, and 1 gives 32896 / 255 =
                // 129. The largest intermediate value fits easily in an int.
                out[i] = static_cast<unsigned short>((in[i] * 32768 + 128) / 255);
            }
        }
        return words;
    }();
    return photo;
}

// 0: the default look; 1: every effect of the look that exists so far; 2: the
// same with the picture shrunk to 90 %, whose margin reaches far.
FilterParameters Look(int look) {
    FilterParameters p;
    // Gives each of the four tone curves an explicit identity text, so that the curves are present
    // in the parameters of every look.
    for (int c = 0; c < 4; ++c) {
        p.SetParameter(FilmRenderValues::kToneCurveKeys[c],
                       FilmRenderValues::IdentityToneCurveText(c));
    }
    p.SetParameter("Intn"_key, 100);
    p.SetParameter("IMrs"_key, 1.0);
    p.SetParameter("CFbr"_key, 5.0);
    p.SetParameter("CFsr"_key, 25.0);
    p.SetParameter("CFsl"_key, true);
    p.SetParameter("IRhg"_key, 20.0);
    p.SetParameter("CGau"_key, true);
    p.SetParameter("CGff"_key, FilmCode::fiF1);
    p.SetParameter("CGsr"_key, 1.0);
    p.SetParameter("CGsa"_key, 1.5);
    p.SetParameter("EXvs"_key, -5);
    p.SetParameter("EXrn"_key, 35);
    p.SetParameter("EXvf"_key, 20);
    p.SetParameter("EXds"_key, 8);
    p.SetParameter("DSsi"_key, 33);
    p.SetParameter("DSsl"_key, 59);
    // Looks 1 and 2 build on the defaults above and share all these values except the last.
    if (look > 0) {
        p.SetParameter("CFbo"_key, 60);
        p.SetParameter("CFlb"_key, 30);
        p.SetParameter("BWpu"_key, 1.0);
        p.SetParameter("CFsa"_key, 80.0);
        p.SetParameter("IRho"_key, 40);
        p.SetParameter("EXva"_key, 60);
        p.SetParameter("EXda"_key, 40);
        p.SetParameter("DSst"_key, 40);
        p.SetParameter("DSss"_key, 40);
        // Replaces the 1.0 set above for look 2 only, so the difference between the times of looks
        // 1 and 2 is the cost of the shrinking.
        p.SetParameter("IMrs"_key, look == 2 ? 0.9 : 1.0);
    }
    return p;
}

// Arguments: bytes per sample, look.
void RenderPhoto(benchmark::State& state) {
    int const channelBytes = static_cast<int>(state.range(0));
    // Fetching the photo here, before the timed loop, keeps reading, enlarging and widening out of
    // the measurement.
    auto const& source = channelBytes == 1 ? PhotoBytes() : PhotoWords();
    // Leaves before the loop starts, so no time is reported for this run.
    if (!source) return state.SkipWithError("mate-backgrounds is not installed");
    // A buffer apart from the source: the source is cached for later runs, and each iteration must
    // start from the same pixels.
    auto const output = std::make_shared<ZkImageBuffer>(k24Megapixels, channelBytes, 3);
    // One configuration, and so one filter with its pipelines, serves every iteration of a run.
    // Anything the pipelines keep between renders carries over from one iteration to the next.
    ZkProcess::ProcessConfiguration configuration{
        .filter = std::make_shared<ColorFilmLook>(),
        .multithreaded = true,
        .parameters = Look(static_cast<int>(state.range(1))),
        .organization = kRgb,
        .layerRect = k24Megapixels,
        .selectionRect = k24Megapixels,
        .documentRect = k24Megapixels,
        .input = source,
        .output = output};
    for (auto _ : state) {
        if (ZkProcess::ProcessImage(configuration) != kZkSuccess) state.SkipWithError("failed");
    }
    // 24.0 is 6000 x 4000 / 1e6, the megapixels of one render.
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 24.0,
                                                benchmark::Counter::kIsRate);
}
// Two sample sizes times three looks give six runs. They are timed by the wall clock because the
// render is multithreaded, and the calling thread's processor time would miss the work of the
// others.
BENCHMARK(RenderPhoto)
    ->ArgNames({"bytes", "look"})
    ->ArgsProduct({{1, 2}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
