#pragma once

#include <bit>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <vector>

#include "imaging/AbortTester.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"
#include "imaging/RenderException.h"

// Small helpers for building and comparing test images.
namespace imaging_test {

inline PixelOrganization Rgb() {
    return PixelOrganization(kColorSpaceRGB, 3, false);
}
inline PixelOrganization Rgba() {
    return PixelOrganization(kColorSpaceRGB, 3, true);
}
inline PixelOrganization Gray() {
    return PixelOrganization(kColorSpaceGray, 1, false);
}

// A float's bits, so that a comparison tells -0 from 0 and one NaN from
// another, as a bit-for-bit match must.
inline std::uint32_t FloatBits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}
inline std::vector<std::uint32_t> FloatBits(std::vector<float> const& values) {
    std::vector<std::uint32_t> bits;
    bits.reserve(values.size());
    for (float const v : values) bits.push_back(FloatBits(v));
    return bits;
}

// Every sample of the image set by value(x, y, channel).
template <class T, class Value>
void Fill(Image<T>& image, Value value) {
    IntRect const& b = image.Bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            T* p = image.At(x, y);
            for (int c = 0; c < image.pixelStep; ++c) p[c] = static_cast<T>(value(x, y, c));
        }
    }
}

// A repeatable pattern of samples within the full scale of T.
template <class T>
double PatternValue(int x, int y, int c) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^
                      static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(c) * 83492791u;
    h = (h ^ (h >> 13)) * 0x5bd1e995u;
    double const unit = static_cast<double>((h ^ (h >> 15)) % 1001) / 1000.0;
    if constexpr (std::is_same_v<T, unsigned char>) return static_cast<int>(unit * 255);
    if constexpr (std::is_same_v<T, unsigned short>) return static_cast<int>(unit * 32768);
    return unit;
}

template <class T>
Image<T> PatternImage(PixelOrganization const& layout, IntRect const& bounds) {
    Image<T> image(layout, bounds);
    Fill(image, PatternValue<T>);
    return image;
}

template <class T>
Image<T> ConstantImage(PixelOrganization const& layout, IntRect const& bounds, T value) {
    Image<T> image(layout, bounds);
    Fill(image, [=](int, int, int) { return value; });
    return image;
}

// The samples of a pixel.
template <class T>
std::vector<T> PixelAt(Image<T> const& image, int x, int y) {
    T const* p = image.At(x, y);
    return std::vector<T>(p, p + image.pixelStep);
}

// All samples, row by row: equal vectors mean bit-for-bit equal images.
template <class T>
std::vector<T> Samples(Image<T> const& image) {
    std::vector<T> all;
    IntRect const& b = image.Bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            auto const p = PixelAt(image, x, y);
            all.insert(all.end(), p.begin(), p.end());
        }
    }
    return all;
}

// A tester that never aborts; it only reads, so threads may share one.
class NeverAbort : public AbortTester {
public:
    bool Test() const override { return false; }
    void TestThrow() const override {}
};

// A tester that counts its polls and answers true from poll number abortAt
// on (counted from 1; 0 never aborts).
class CountingTester : public AbortTester {
public:
    explicit CountingTester(int abortAt = 0) : abortAt(abortAt) {}
    bool Test() const override { return ++polls >= abortAt && abortAt > 0; }
    void TestThrow() const override {
        if (Test()) throw RenderAbortException();
    }
    mutable int polls = 0;

private:
    int abortAt;
};

struct RecordingSink : ProgressUpdateSink {
    void Update(double fraction) override { reports.push_back(fraction); }
    std::vector<double> reports;
};

// The same for progress that may come from several threads at once.
struct LockedRecordingSink : ProgressUpdateSink {
    void Update(double fraction) override {
        std::lock_guard lock(mutex);
        reports.push_back(fraction);
    }
    std::mutex mutex;
    std::vector<double> reports;
};

}  // namespace imaging_test
