#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "InvertFilter.h"
#include "framework/ZkProcess.h"
#include "imaging/Image.h"
#include "imaging/ImageTestSupport.h"

namespace framework_test {

// A sample value no render of the invert filter leaves in a pattern image's
// result by chance often enough to matter: marks pixels the engine must not write.
template <class T>
constexpr T kUntouched = static_cast<T>(sizeof(T) == 1 ? 77 : 7777);

// An in-memory render of a pattern image: the configuration views the
// source and result images, which the fixture owns.
template <class T>
struct InMemoryRender {
    Image<T> source;
    Image<T> result;
    std::shared_ptr<InvertFilter> filter;
    ZkProcess::ProcessConfiguration configuration;

    InMemoryRender(IntRect bounds, std::shared_ptr<InvertFilter> invert,
                   PixelOrganization organization = imaging_test::Rgb())
        : source(imaging_test::PatternImage<T>(organization, bounds)),
          result(imaging_test::ConstantImage<T>(organization, bounds, kUntouched<T>)),
          filter(std::move(invert)),
          configuration{.filter = filter,
                        .multithreaded = true,
                        .organization = organization,
                        .layerRect = bounds,
                        .selectionRect = bounds,
                        .documentRect = bounds,
                        .input = std::make_shared<ZkImageBuffer>(source.buffer),
                        .output = std::make_shared<ZkImageBuffer>(result.buffer)} {}

    ZkResult Render() { return ZkProcess::ProcessImage(configuration); }
};

// Every pixel of actual inside rect equals expected's; outside it, untouched.
template <class T>
void ExpectPixels(Image<T> const& actual, Image<T> const& expected, IntRect const& rect) {
    IntRect const& b = actual.Bounds();
    int mismatches = 0;
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            bool const inside =
                x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            for (int c = 0; c < actual.pixelStep; ++c) {
                T const want = inside ? expected.At(x, y)[c] : kUntouched<T>;
                if (actual.At(x, y)[c] != want && ++mismatches <= 3) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << ": "
                                  << int(actual.At(x, y)[c]) << " instead of " << int(want);
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace framework_test
