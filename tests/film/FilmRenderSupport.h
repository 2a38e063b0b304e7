#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

#include "framework/FilterParameters.h"
#include "framework/ParameterTypeRegistry.h"
#include "framework/RenderPipeline.h"
#include "framework/RenderRecordOf.h"
#include "framework/StageRunner.h"
#include "framework/ZkProcess.h"
#include "framework/support/StageRuns.h"
#include "framework/support/TestHostAdapter.h"
#include "host/ImageIO.h"
#include "imaging/AbortTester.h"
#include "imaging/Image.h"
#include "imaging/ImageTestSupport.h"

// Real photos and the stages of a film pipeline run outside the engine.
namespace film_test {

inline QString const kPhotoFolder = QStringLiteral("/usr/share/backgrounds/mate/nature/");

// The per-image seed of the tests' renders: grain and noise depend on it.
inline constexpr int kSeed = 1234;

// The sanitizer trees run a few of the photo renders only: they are ten to
// fifty times slower there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// Every registered key at its default: a filter's parameters before any setting.
inline FilterParameters RegisteredDefaults() {
    FilterParameters parameters;
    for (auto it = ParameterTypeRegistry::single.map.cbegin();
         it != ParameterTypeRegistry::single.map.cend(); ++it) {
        parameters.SetParameter(it.key(), it.value().defaultValue);
    }
    return parameters;
}

// The photo's pixels (8-bit RGB over (0, 0, w, h)), or null when the photo
// is not installed.
inline std::unique_ptr<Image<unsigned char>> ReadPhoto(QString const& name) {
    ImageIO io;
    try {
        io.ReadImage(kPhotoFolder + name);
    } catch (...) {
        return nullptr;
    }
    ZkImageBuffer const& buffer = *io.InputBuffer();
    auto photo = std::make_unique<Image<unsigned char>>(PixelOrganization(kColorSpaceRGB, 3, false),
                                                        buffer.bounds);
    photo->buffer.CopyFrom(buffer.bounds, buffer);
    return photo;
}

// The photo's part inside rect, in the sample type T (16 bits: v × 32768 / 255
// rounded; float: v / 255).
template <class T>
Image<T> Converted(Image<unsigned char> const& photo, IntRect const& rect) {
    Image<T> result(photo.organization, rect);
    for (int y = rect.top; y < rect.bottom; ++y) {
        unsigned char const* in = photo.At(rect.left, y);
        T* out = result.At(rect.left, y);
        for (int i = 0; i < rect.Width() * photo.pixelStep; ++i) {
            if constexpr (sizeof(T) == 1) {
                out[i] = in[i];
            } else if constexpr (sizeof(T) == 2) {
                out[i] = static_cast<T>((in[i] * 32768 + 128) / 255);
            } else {
                out[i] = in[i] / 255.0f;
            }
        }
    }
    return result;
}

// Renders source (its bounds the layer, the document and the selection, at
// full resolution) through the pipeline's stages as the engine does: block
// by block, each stage asked for its input and for its tasks of a render on
// `threads` threads, the tasks each on a thread of its own. Serves every
// sample type, float included. The stages read the source from (0, 0) on,
// so its bounds must start there.
template <class T>
Image<T> RunStages(RenderPipeline<T>& pipeline, FilterParameters const& parameters,
                   Image<T> const& source, int threads) {
    IntRect const bounds = source.Bounds();
    imaging_test::NeverAbort never;
    RenderContext context(pipeline.NewState(nullptr));
    ZkProcess::ProcessConfiguration const described{.parameters = parameters,
                                                    .layerRect = bounds,
                                                    .selectionRect = bounds,
                                                    .documentRect = bounds,
                                                    .seed = kSeed};
    RenderParameters<T> record;
    static_cast<RenderRecord<T>&>(record) = ZkProcess::RenderRecordOf<T>(
        described, {bounds, bounds, 1.0}, {}, never, context, 0, false);
    record.threads = threads;
    std::vector<IntRect> const blocks = pipeline.DivideIntoBlocks(bounds, record);
    record.blockCount = static_cast<int>(blocks.size());
    StageRunner<T> runner;
    Image<T> result(source.organization, bounds);
    for (IntRect const& block : blocks) {
        auto const output = std::make_shared<Image<T>>(source.organization, block);
        EXPECT_EQ(framework_test::RunBlockStages(runner, pipeline, record, source, block, output),
                  kZkSuccess);
        result.buffer.CopyFrom(block, output->buffer);
    }
    return result;
}

// Where a render through the engine reads and writes its pixels: a host of
// the tests' own, the caller's images without a host (the engine then reads
// the image in place), or a copy of the image given up to the render, as a
// batch renders (which a look that works pixel by pixel renders over).
enum class Through { kHost, kNoHost, kHandedOver };

template <class T>
struct HandedOverRender {
    Image<T> result;
    // The result was written over the copy handed over.
    bool overSource = false;
};

// The engine's configuration for a render of the whole of image: its bounds
// the layer, the document and the selection, the seed pinned.
template <class T>
ZkProcess::ProcessConfiguration WholeImageConfiguration(std::shared_ptr<Filter> const& filter,
                                                        Image<T> const& image,
                                                        FilterParameters const& parameters,
                                                        bool multithreaded) {
    IntRect const bounds = image.Bounds();
    return {.filter = filter,
            .multithreaded = multithreaded,
            .standalone = true,
            .parameters = parameters,
            .organization = image.organization,
            .layerRect = bounds,
            .selectionRect = bounds,
            .documentRect = bounds,
            .seed = kSeed};
}

// A copy of image's pixels, as a batch reads a photo to hand it to a render.
template <class T>
std::shared_ptr<ZkImageBuffer> PhotoCopy(Image<T> const& image) {
    IntRect const bounds = image.Bounds();
    auto photo = std::make_shared<ZkImageBuffer>(bounds, sizeof(T), image.pixelStep);
    photo->CopyFrom(bounds, image.buffer);
    return photo;
}

// The engine's whole-image render of photo, a copy of image handed over to it
// as a batch renders its photos: its result (photo itself where the render
// wrote over it), its code in `code` and the words of its failure in `why`.
template <class T>
std::shared_ptr<ZkImageBuffer> ProcessHandedOver(std::shared_ptr<Filter> const& filter,
                                                 Image<T> const& image,
                                                 FilterParameters const& parameters,
                                                 std::shared_ptr<ZkImageBuffer> photo,
                                                 ZkResult& code, QString& why,
                                                 bool multithreaded = true) {
    ZkProcess::ProcessConfiguration configuration =
        WholeImageConfiguration(filter, image, parameters, multithreaded);
    configuration.input = std::move(photo);
    configuration.sourceHandedOver = true;
    code = ZkProcess::ProcessImage(configuration);
    why = configuration.failure;
    return configuration.output;
}

// A whole-image render of a copy of image handed over to the engine, as a
// batch renders its photos.
template <class T>
HandedOverRender<T> RenderHandedOver(std::shared_ptr<Filter> const& filter, Image<T> const& image,
                                     FilterParameters const& parameters,
                                     bool multithreaded = true) {
    IntRect const bounds = image.Bounds();
    auto const photo = PhotoCopy(image);
    ZkResult code = kZkFailed;
    QString why;
    std::shared_ptr<ZkImageBuffer> const output =
        ProcessHandedOver(filter, image, parameters, photo, code, why, multithreaded);
    EXPECT_EQ(code, kZkSuccess);
    HandedOverRender<T> rendered{Image<T>(image.organization, bounds), output == photo};
    if (output) rendered.result.buffer.CopyFrom(bounds, *output);
    return rendered;
}

// A whole-image render of image (its bounds the layer, the document and the
// selection) through the engine; the result starts as 7 everywhere so that
// pixels the render misses show.
template <class T>
Image<T> RenderThroughEngine(std::shared_ptr<Filter> const& filter, Image<T> const& image,
                             FilterParameters const& parameters, bool multithreaded = true,
                             Through through = Through::kHost) {
    if (through == Through::kHandedOver) {
        return std::move(RenderHandedOver(filter, image, parameters, multithreaded).result);
    }
    IntRect const bounds = image.Bounds();
    Image<T> result(image.organization, bounds);
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        std::fill_n(result.At(bounds.left, y), bounds.Width() * result.pixelStep, T(7));
    }
    ZkProcess::ProcessConfiguration configuration =
        WholeImageConfiguration(filter, image, parameters, multithreaded);
    framework_test::TestHostAdapter host(image.organization, bounds, sizeof(T));
    if (through == Through::kHost) {
        host.source = std::make_shared<ZkImageBuffer>(image.buffer);
        host.result = std::make_shared<ZkImageBuffer>(result.buffer);
        configuration.host = &host;
        configuration.delegate = &host;
    } else {
        configuration.input = std::make_shared<ZkImageBuffer>(image.buffer);
        configuration.output = std::make_shared<ZkImageBuffer>(result.buffer);
    }
    EXPECT_EQ(ZkProcess::ProcessImage(configuration), kZkSuccess);
    return result;
}

}  // namespace film_test
