#include "effects/BlurAndSharpen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/FilmRenderValues.h"
#include "framework/ParameterKey.h"
#include "imaging/GaussianBlur.h"
#include "imaging/ParallelFor.h"
#include "imaging/UnsharpMask.h"

namespace {

// The imaging operations take a mutable probe; the render's is shared and
// only ever read.
class SharedAbortTester : public AbortTester {
public:
    explicit SharedAbortTester(AbortTester const& tester) : tester(tester) {}
    bool Test() const override { return tester.Test(); }
    void TestThrow() const override { tester.TestThrow(); }

private:
    AbortTester const& tester;
};

// Calls row(y) for every row of rect, the rows spread over up to threads threads.
template <class Row>
void EachRow(IntRect const& rect, int threads, Row const& row) {
    ForEachRowBand(rect, threads, [&](IntRect const& band) {
        for (int y = band.top; y < band.bottom; ++y) row(y);
    });
}

void CopyPixels(Image<float> const& from, Image<float>& to, int threads) {
    IntRect const& b = from.Bounds();
    std::size_t const rowSamples = static_cast<std::size_t>(b.Width()) * from.pixelStep;
    EachRow(b, threads, [&](int y) {
        std::memcpy(to.At(b.left, y), from.At(b.left, y), rowSamples * sizeof(float));
    });
}

float Clamped01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Colours times alpha, and back (pixels with alpha 0 keep their colours).
void Premultiply(Image<float>& image, bool divide, int threads) {
    PixelOrganization& layout = image.organization;
    int const alpha = layout.AlphaIndex();
    IntRect const& b = image.Bounds();
    EachRow(b, threads, [&](int y) {
        float* p = image.At(b.left, y);
        for (int x = b.left; x < b.right; ++x, p += image.pixelStep) {
            float const a = p[alpha];
            if (divide && !(a > 0.0f)) continue;
            for (int i = 0; i < layout.colorChannels; ++i) {
                float& v = p[layout.ColorIndex(i)];
                v = divide ? v / a : v * a;
            }
        }
    });
    layout.alphaKind = divide ? 1 : 0;
}

// How much of the blur a pixel gets: 1 everywhere without a lens falloff,
// else growing from the layer's centre towards its corners.
class LensFalloff {
public:
    LensFalloff(int lens, IntRect const& layer) : lens(lens) {
        float const lb = static_cast<float>(lens);
        a = lb * 0.01f * 0.55f + 0.05f;
        linear = std::fabs(0.5f - a) < 0.00001f;
        beta = (1.0f - a) * 0.5f / (0.5f - a);
        gamma = beta * (beta - 1.0f);
        offset = 0.1f - lb * 0.01f * 0.5f;
        cx = static_cast<float>(layer.left + (layer.right - 1 - layer.left) * 0.5);
        cy = static_cast<float>(layer.top + (layer.bottom - 1 - layer.top) * 0.5);
        int const sum = layer.Width() + layer.Height();
        centred = sum / 2 <= 1;
        radius = static_cast<float>(sum / 4);
    }

    float Weight(int x, int y) const {
        if (lens == 0) return 1.0f;
        float dx = 0.0f, dy = 0.0f;
        if (!centred) {
            dx = (static_cast<float>(x) - cx) / radius;
            dy = (static_cast<float>(y) - cy) / radius;
        }
        float const d = Clamped01(1.4142135f * std::sqrt(dx * dx + dy * dy) + offset);
        return linear ? d : Clamped01(gamma / (1.0f - d - beta) + beta);
    }

private:
    int lens;
    float a, beta, gamma, offset, cx, cy, radius;
    bool linear, centred;
};

template <class T>
void FilmBlur(RenderParameters<T> const& params, float strength, ProgressRange& range,
              Image<float>& image, Image<float>& scratch, AbortTester& tester) {
    FilterParameters const& parameters = *params.parameters;
    CopyPixels(image, scratch, params.threads);
    double const sigma = std::max(
        0.35, FilmRenderValues::BlurSigma(parameters, params.documentRect) / params.downscale);
    GaussianBlur(scratch, sigma, tester, true, &range, 0.0, 1.0, params.threads);
    LensFalloff const falloff(parameters.GetParameter<int>("CFlb"_key), params.scaledLayerRect);
    float const opacity = Clamped01(strength);
    IntRect const& b = image.Bounds();
    EachRow(b, params.threads, [&](int y) {
        float* p = image.At(b.left, y);
        float const* s = scratch.At(b.left, y);
        for (int x = b.left; x < b.right; ++x, p += image.pixelStep, s += image.pixelStep) {
            double const m = opacity * falloff.Weight(x, y);
            for (int k = 0; k < image.pixelStep; ++k) {
                p[k] = static_cast<float>(p[k] + (s[k] - p[k]) * m);
            }
        }
    });
}

template <class T>
void Sharpen(RenderParameters<T> const& params, bool color, ProgressRange& range,
             Image<float>& image, Image<float>& scratch, AbortTester& tester) {
    FilterParameters const& parameters = *params.parameters;
    float const amount =
        0.01f * static_cast<float>(parameters.GetParameter<double>("CFsa"_key)) * 5.0f;
    float const threshold = 0.01f * static_cast<float>(parameters.GetParameter<double>("CFst"_key));
    bool const brightnessOnly = color && parameters.GetParameter<bool>("CFsl"_key);
    CopyPixels(image, scratch, params.threads);
    double const radius =
        std::max(0.4, FilmFocus::SharpenRadius(parameters, params.documentRect) / params.downscale);
    ZkImageUtils::UnsharpMask(scratch, image, image.Bounds(), radius, amount, threshold,
                              brightnessOnly, tester, &range, 0.0, 1.0);
}

}  // namespace

namespace FilmFocus {

float SharpenRadius(FilterParameters const& parameters, IntRect const& document) {
    double const radius = parameters.GetParameter<double>("CFsr"_key);
    return static_cast<float>(
        static_cast<double>(static_cast<float>(document.Width() + document.Height())) * 0.5 *
        (radius * 0.01 * 0.0025));
}

float HalationRadius(FilterParameters const& parameters, IntRect const& document) {
    double const spread = parameters.GetParameter<double>("IRhg"_key);
    float const radius = static_cast<float>(
        0.01 * spread * 0.02 *
        static_cast<double>(static_cast<float>(document.Width() + document.Height()) * 0.5f));
    return radius >= 1.0f ? radius : 1.0f;
}

}  // namespace FilmFocus

template <class T, bool color>
void Halation(RenderParameters<T>* params, ProgressRange& range, Image<float>& image,
              Image<float>& glow) {
    FilterParameters const& parameters = *params->parameters;
    int const opacity = parameters.GetParameter<int>("IRho"_key);
    if (opacity <= 0) return;
    PixelOrganization const& layout = image.organization;
    int const treated = color ? layout.colorChannels : 1;
    float const threshold = static_cast<float>(
        0.7 + 0.01 * parameters.GetParameter<double>("IRhg"_key) * -0.49999999999999994);
    IntRect const& b = image.Bounds();
    std::size_t const rowSamples = static_cast<std::size_t>(b.Width()) * image.pixelStep;
    EachRow(b, params->threads, [&](int y) {
        float* p = glow.At(b.left, y);
        std::memcpy(p, image.At(b.left, y), rowSamples * sizeof(float));
        for (int x = b.left; x < b.right; ++x, p += glow.pixelStep) {
            for (int i = 0; i < treated; ++i) {
                float& v = p[layout.ColorIndex(i)];
                if (v < threshold) {
                    v = 0.0f;
                } else if (v > 1.0f) {
                    v = 1.0f;
                } else {
                    float const u = (v - threshold) / (1.0f - threshold);
                    v = u * u * (3.0f - 2.0f * u);
                }
            }
        }
    });
    SharedAbortTester tester(*params->abortTester);
    GaussianBlur(glow,
                 FilmFocus::HalationRadius(parameters, params->documentRect) / params->downscale,
                 tester, true, &range, 0.0, 1.0, params->threads);
    float const k = static_cast<float>(0.01 * opacity);
    EachRow(b, params->threads, [&](int y) {
        float* p = image.At(b.left, y);
        float const* g = glow.At(b.left, y);
        for (int x = b.left; x < b.right; ++x, p += image.pixelStep, g += glow.pixelStep) {
            for (int i = 0; i < treated; ++i) {
                int const c = layout.ColorIndex(i);
                float const amount = Clamped01(k * g[c]);
                p[c] = p[c] + amount * (1.0f - p[c]);
            }
        }
    });
}

bool BlurAndSharpenActs(FilterParameters const& parameters) {
    return FilmRenderValues::BlurStrength(parameters) > 0.0f ||
           parameters.GetParameter<double>("CFsa"_key) > 0.0 ||
           parameters.GetParameter<int>("IRho"_key) > 0;
}

template <class T>
void BlurAndSharpen(RenderParameters<T>* params, ProgressRange& blurRange,
                    ProgressRange& sharpenRange, Image<float>& image, bool color) {
    FilterParameters const& parameters = *params->parameters;
    if (!BlurAndSharpenActs(parameters)) return;
    float const strength = FilmRenderValues::BlurStrength(parameters);
    double const sharpen = parameters.GetParameter<double>("CFsa"_key);
    bool const alpha = image.organization.hasAlpha;
    if (alpha) Premultiply(image, false, params->threads);
    // One scratch image serves the glow, the blur and the sharpening in turn:
    // each overwrites it before reading it.
    Image<float> scratch(image.organization, image.Bounds());
    if (color) {
        Halation<T, true>(params, blurRange, image, scratch);
    } else {
        Halation<T, false>(params, blurRange, image, scratch);
    }
    SharedAbortTester tester(*params->abortTester);
    if (strength > 0.0f) FilmBlur(*params, strength, blurRange, image, scratch, tester);
    if (sharpen > 0.001) Sharpen(*params, color, sharpenRange, image, scratch, tester);
    if (alpha) Premultiply(image, true, params->threads);
}

template void BlurAndSharpen(RenderParameters<unsigned char>*, ProgressRange&, ProgressRange&,
                             Image<float>&, bool);
template void BlurAndSharpen(RenderParameters<unsigned short>*, ProgressRange&, ProgressRange&,
                             Image<float>&, bool);
template void BlurAndSharpen(RenderParameters<float>*, ProgressRange&, ProgressRange&,
                             Image<float>&, bool);
template void Halation<unsigned char, false>(RenderParameters<unsigned char>*, ProgressRange&,
                                             Image<float>&, Image<float>&);
template void Halation<unsigned char, true>(RenderParameters<unsigned char>*, ProgressRange&,
                                            Image<float>&, Image<float>&);
template void Halation<unsigned short, false>(RenderParameters<unsigned short>*, ProgressRange&,
                                              Image<float>&, Image<float>&);
template void Halation<unsigned short, true>(RenderParameters<unsigned short>*, ProgressRange&,
                                             Image<float>&, Image<float>&);
template void Halation<float, false>(RenderParameters<float>*, ProgressRange&, Image<float>&,
                                     Image<float>&);
template void Halation<float, true>(RenderParameters<float>*, ProgressRange&, Image<float>&,
                                    Image<float>&);
