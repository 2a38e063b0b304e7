#include "effects/BlurAndSharpen.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "effects/BiasCurve.h"
#include "effects/FilmRenderValues.h"
#include "framework/ParameterKey.h"
#include "imaging/GaussianBlur.h"
#include "imaging/HostMemory.h"
#include "imaging/NumericHelpers.h"
#include "imaging/ParallelFor.h"
#include "imaging/PassBuffers.h"
#include "imaging/SimdLanes.h"
#include "imaging/StoredBlur.h"
#include "imaging/UnsharpMaskInBands.h"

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

// Calls row(y) for every row of rect, the rows spread over up to threads
// threads; a row costs nothing to start.
template <class Row>
void EachRow(IntRect const& rect, int threads, Row const& row) {
    ForEachRowBand(
        rect, threads,
        [&](IntRect const& band) {
            for (int y = band.top; y < band.bottom; ++y) row(y);
        },
        kFineRowBandsPerThread);
}

float Clamped01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The same four at a time: NaN passes through as it does above.
__m128 Clamped01(__m128 v) {
    using L = Sse2Lanes;
    __m128 const one = L::Set(1.0f);
    return L::AndNot(L::Less(v, L::Zero()), Select<L>(L::Greater(v, one), one, v));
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
        curve = BiasCurve::Through(lb * 0.01f * 0.55f + 0.05f, 0.5f);
        offset = 0.1f - lb * 0.01f * 0.5f;
        cx = static_cast<float>(layer.left + (layer.right - 1 - layer.left) * 0.5);
        cy = static_cast<float>(layer.top + (layer.bottom - 1 - layer.top) * 0.5);
        int const sum = layer.Width() + layer.Height();
        centred = sum / 2 <= 1;
        radius = static_cast<float>(sum / 4);
    }

    // The weights of count pixels from (left, y) on along a row, four at a
    // time (weight has room for count rounded up to a multiple of four).
    // The sqrt and divisions of the scalar formula, in the same order.
    void Row(int left, int y, int count, float* weight) const {
        if (lens == 0) {
            std::fill_n(weight, count, 1.0f);
            return;
        }
        using L = Sse2Lanes;
        float const dy = centred ? 0.0f : (static_cast<float>(y) - cy) / radius;
        __m128 const dy2 = L::Set(dy * dy);
        for (int i = 0; i < count; i += 4) {
            __m128 dx = L::Zero();
            if (!centred) {
                dx = L::Div(L::Sub(L::ToFloat(L::Ramp(left + i)), L::Set(cx)), L::Set(radius));
            }
            __m128 const r = _mm_sqrt_ps(L::Add(L::Mul(dx, dx), dy2));
            __m128 w = Clamped01(L::Add(L::Mul(L::Set(1.4142135f), r), L::Set(offset)));
            if (!curve.linear) w = Clamped01(curve.Bent(w));
            L::Store(weight + i, w);
        }
    }

private:
    int lens;
    BiasCurve curve;
    float offset, cx, cy, radius;
    bool centred;
};

// One sample of every pixel: `sample` of image's pixels, alpha at `alpha`
// (-1 without).
struct Channel {
    Image<float>& image;
    int sample;
    int alpha;
};

// The work space of a mix over count samples: rounded up for work done four
// samples at a time.
std::size_t MixWorkFloats(int count) {
    return static_cast<std::size_t>(count + 3) / 4 * 4;
}

// scratch (one channel over the image's bounds) takes source(v) of the
// channel's samples and is blurred by sigma; then every sample moves towards
// its blurred value, as a blur of the whole image would:
// mix(left, y, count, v, step, blurred, work) does it for the count samples
// of a row from v on, step apart, with count floats of work space rounded
// up to a multiple of four.
template <class Source, class Mix>
void BlurChannel(Channel const& channel, Image<float>& scratch, double sigma, AbortTester& tester,
                 ProgressRange& range, int threads, Source const& source, Mix const& mix) {
    Image<float>& image = channel.image;
    int const sample = channel.sample;
    int const alpha = channel.alpha;
    IntRect const& b = image.Bounds();
    EachRow(b, threads, [&](int y) {
        float const* p = image.At(b.left, y);
        float* s = scratch.At(b.left, y);
        for (int x = b.left; x < b.right; ++x, p += image.pixelStep) *s++ = source(p[sample]);
    });
    GaussianBlur(scratch, sigma, tester, true, &range, 0.0, 1.0, threads);
    bool const keepsTransparent = alpha >= 0 && sigma < kRecursiveBlurFrom;
    int const width = b.Width();
    ForEachRowBand(
        b, threads,
        [&](IntRect const& band) {
            std::vector<float> work(MixWorkFloats(width));
            for (int y = band.top; y < band.bottom; ++y) {
                float* p = image.At(b.left, y);
                float* s = scratch.At(b.left, y);
                if (keepsTransparent) {
                    for (int i = 0; i < width; ++i) {
                        float const* q = p + i * image.pixelStep;
                        if (sample == alpha || q[alpha] == 0.0f) s[i] = source(q[sample]);
                    }
                }
                // A plane's samples lie side by side: the loop is built for that too.
                if (image.pixelStep == 1) {
                    mix(b.left, y, width, p + sample, std::integral_constant<int, 1>(), s,
                        work.data());
                } else {
                    mix(b.left, y, width, p + sample, image.pixelStep, s, work.data());
                }
            }
        },
        kFineRowBandsPerThread);
}

// The same on plane `plane` of a store, plane `scratch` taking the rows'
// blur, each pass a band of rows or a strip of columns at a time, every
// strip moved towards its blurred value as soon as it is blurred, a band's
// samples of it at a time: every sample as above to the last bit.
template <class Source, class Mix>
void BlurStoredChannel(PlaneStore& store, int plane, int scratch, StoreBands const& bands,
                       double sigma, AbortTester& tester, ProgressRange& range, int threads,
                       Source const& source, Mix const& mix) {
    IntRect const& b = store.Bounds();
    IntRect const band = StoredBand(b, bands);
    PassBuffers values(PixelOrganization::SingleChannel(), band);
    BlurStoredPlane(
        store, scratch, b, sigma, tester, &range, 0.0, 1.0, threads, bands,
        [&](Image<float>& samples) {
            IntRect const& s = samples.Bounds();
            store.Read(plane, s, samples, 0);
            for (int y = s.top; y < s.bottom; ++y) {
                float* v = samples.At(s.left, y);
                for (int i = 0; i < s.Width(); ++i) v[i] = source(v[i]);
            }
        },
        [&](Image<float>& blurred) {
            IntRect const& s = blurred.Bounds();
            int const rows = std::max(1, static_cast<int>(static_cast<long long>(band.Width()) *
                                                          band.Height() / s.Width()));
            std::vector<float> work(MixWorkFloats(s.Width()));
            for (int top = s.top; top < s.bottom; top += rows) {
                IntRect const part(s.left, top, s.right, std::min(s.bottom, top + rows));
                values.With(part, [&](Image<float>& v) {
                    store.Read(plane, part, v, 0);
                    for (int y = part.top; y < part.bottom; ++y) {
                        mix(s.left, y, s.Width(), v.At(s.left, y), std::integral_constant<int, 1>(),
                            blurred.At(s.left, y), work.data());
                    }
                    store.Write(plane, part, v, 0);
                });
            }
        });
}

// Halation (when the channel `glows`), then the film blur, on one channel:
// blur(sigma, tester, range, source, mix) blurs it as BlurChannel does.
template <class Blur>
void FocusChannel(FocusValues::Focus const& focus, AbortTester const& abort, ProgressRange& range,
                  bool glows, Blur const& blur) {
    SharedAbortTester tester(abort);
    bool const glowing = glows && focus.glows;
    // The glow and the blur take the channel's progress in turn.
    ProgressRange glowRange(&range, 0.0, focus.blurs ? 0.5 : 1.0);
    ProgressRange blurRange(&range, glowing ? 0.5 : 0.0, 1.0);
    if (glowing) {
        float const threshold = focus.glowThreshold;
        float const k = focus.glowStrength;
        blur(
            focus.glowSigma, tester, glowRange,
            [threshold](float v) {
                if (v < threshold) return 0.0f;
                if (v > 1.0f) return 1.0f;
                float const u = (v - threshold) / (1.0f - threshold);
                return u * u * (3.0f - 2.0f * u);
            },
            [k](int, int, int count, float* v, auto step, float const* glow, float*) {
                for (int i = 0; i < count; ++i) {
                    float const amount = Clamped01(k * glow[i]);
                    float& value = v[i * step];
                    value = value + amount * (1.0f - value);
                }
            });
    }
    if (focus.blurs) {
        LensFalloff const falloff(focus.lens, focus.layer);
        float const opacity = focus.blurOpacity;
        blur(
            focus.blurSigma, tester, blurRange, [](float v) { return v; },
            [&falloff, opacity](int left, int y, int count, float* v, auto step,
                                float const* blurred, float* weight) {
                falloff.Row(left, y, count, weight);
                for (int i = 0; i < count; ++i) {
                    double const m = opacity * weight[i];
                    float& value = v[i * step];
                    value = static_cast<float>(value + (blurred[i] - value) * m);
                }
            });
    }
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

int Reach(FilterParameters const& parameters, IntRect const& document, double downscale) {
    double reach = 0.0;
    if (parameters.GetParameter<int>("IRho"_key) > 0) {
        reach += GaussianBlurReach(HalationRadius(parameters, document) / downscale);
    }
    if (FilmRenderValues::BlurStrength(parameters) > 0.0f) {
        reach += GaussianBlurReach(
            std::max(0.35, FilmRenderValues::BlurSigma(parameters, document) / downscale));
    }
    if (parameters.GetParameter<double>("CFsa"_key) > 0.001) {
        reach += GaussianBlurReach(std::max(0.4, SharpenRadius(parameters, document) / downscale));
    }
    return CeilingAtMost(reach, 1 << 30);
}

int FourWidths(FilterParameters const& parameters, IntRect const& document) {
    float const sigma = FilmRenderValues::BlurSigma(parameters, document);
    float rho = 0.0f;
    if (parameters.GetParameter<double>("CFsa"_key) > 0.0) {
        rho = static_cast<float>(
            static_cast<double>(static_cast<float>(document.Width() + document.Height()) * 0.5f) *
            (parameters.GetParameter<double>("CFsr"_key) * 0.01 * 0.0025));
    }
    float eta = 0.0f;
    if (parameters.GetParameter<int>("IRho"_key) > 0) {
        eta = static_cast<float>(
            static_cast<double>(static_cast<float>(document.Width() + document.Height()) * 0.5f) *
            (parameters.GetParameter<double>("IRhg"_key) * 0.01 * 0.02));
        if (!(eta >= 1.0f)) eta = 1.0f;
    }
    float const sum = eta + (rho + sigma);
    return CeilingAtMost(std::ceil(4.0f * sum), 1 << 30);
}

}  // namespace FilmFocus

FocusValues::FocusValues(FilterParameters const& parameters, OperationFrame const& frame,
                         bool color)
    : color(color),
      glows(parameters.GetParameter<int>("IRho"_key) > 0),
      blurs(FilmRenderValues::BlurStrength(parameters) > 0.0f),
      sharpens(parameters.GetParameter<double>("CFsa"_key) > 0.0),
      sharpensVisibly(parameters.GetParameter<double>("CFsa"_key) > 0.001),
      reach(std::max(FilmFocus::FourWidths(parameters, frame.documentRect),
                     FilmFocus::Reach(parameters, frame.documentRect, frame.downscale))),
      sharpenReach(0) {
    IntRect const& document = frame.documentRect;
    double const downscale = frame.downscale;
    focus.glows = glows;
    focus.blurs = blurs;
    if (glows) {
        focus.glowThreshold = static_cast<float>(
            0.7 + 0.01 * parameters.GetParameter<double>("IRhg"_key) * -0.49999999999999994);
        focus.glowStrength = static_cast<float>(0.01 * parameters.GetParameter<int>("IRho"_key));
        focus.glowSigma = FilmFocus::HalationRadius(parameters, document) / downscale;
    }
    if (blurs) {
        focus.blurSigma =
            std::max(0.35, FilmRenderValues::BlurSigma(parameters, document) / downscale);
        focus.blurOpacity = Clamped01(FilmRenderValues::BlurStrength(parameters));
        focus.lens = parameters.GetParameter<int>("CFlb"_key);
        focus.layer = frame.scaledLayerRect;
    }
    if (sharpensVisibly) {
        sharpenAmount =
            0.01f * static_cast<float>(parameters.GetParameter<double>("CFsa"_key)) * 5.0f;
        sharpenThreshold = 0.01f * static_cast<float>(parameters.GetParameter<double>("CFst"_key));
        brightnessOnly = color && parameters.GetParameter<bool>("CFsl"_key);
        sharpenRadius = std::max(0.4, FilmFocus::SharpenRadius(parameters, document) / downscale);
        sharpenReach = std::min(reach, GaussianBlurReach(sharpenRadius));
    }
}

GlowAndBlurOperation::GlowAndBlurOperation(FilterParameters const& parameters,
                                           OperationFrame const& frame, bool color)
    : values(parameters, frame, color) {
    DeclareProgress({values.Focuses() ? 1.0 : 0.0});
}

FilmOperation::Memory GlowAndBlurOperation::WorkingMemory(PixelOrganization const&) const {
    if (!values.Focuses()) return {};
    FocusValues::Focus const& focus = values.focus;
    bool const direct = (focus.glows && focus.glowSigma < kRecursiveBlurFrom) ||
                        (focus.blurs && focus.blurSigma < kRecursiveBlurFrom);
    return {.imagePlanes = direct ? 2 : 1,
            .border = direct ? 2 : 0,
            .blurSigma =
                std::max(focus.glows ? focus.glowSigma : 0.0, focus.blurs ? focus.blurSigma : 0.0)};
}

void GlowAndBlurOperation::Apply(Image<float>& image, OperationRun const& run) const {
    if (!values.Focuses()) return;
    ProgressRange blurRange = run.Progress(*this, 0);
    PixelOrganization const& layout = image.organization;
    bool const alpha = layout.hasAlpha;
    if (alpha) Premultiply(image, false, run.threads);
    // The glow and the blur of a channel read that channel only, so one
    // channel's scratch serves them all in turn. Alpha comes last: the
    // colours' blur may read it.
    Image<float> scratch(PixelOrganization::SingleChannel(), image.Bounds());
    int const samples = layout.totalChannels;
    int const alphaIndex = alpha ? layout.AlphaIndex() : -1;
    for (int i = 0; i < samples; ++i) {
        int const sample = i < layout.colorChannels ? layout.ColorIndex(i) : alphaIndex;
        ProgressRange part(&blurRange, static_cast<double>(i) / samples,
                           static_cast<double>(i + 1) / samples);
        Channel const channel{image, sample, alphaIndex};
        FocusChannel(values.focus, run.abort, part, i < (values.color ? layout.colorChannels : 1),
                     [&](double sigma, AbortTester& tester, ProgressRange& range,
                         auto const& source, auto const& mix) {
                         BlurChannel(channel, scratch, sigma, tester, range, run.threads, source,
                                     mix);
                     });
    }
    // Sharpening works on the premultiplied colours and makes them straight.
    if (alpha && !values.sharpens) Premultiply(image, true, run.threads);
}

void GlowAndBlurOperation::ApplyChannel(Image<float>& plane, OperationRun const& run) const {
    if (!values.Focuses()) return;
    ProgressRange blurRange = run.Progress(*this, 0);
    Image<float> scratch(PixelOrganization::SingleChannel(), plane.Bounds());
    Channel const channel{plane, 0, -1};
    FocusChannel(values.focus, run.abort, blurRange, values.glows,
                 [&](double sigma, AbortTester& tester, ProgressRange& range, auto const& source,
                     auto const& mix) {
                     BlurChannel(channel, scratch, sigma, tester, range, run.threads, source, mix);
                 });
}

bool GlowAndBlurOperation::WorksStored(PixelOrganization const& layout) const {
    FocusValues::Focus const& focus = values.focus;
    return !layout.hasAlpha && !(focus.glows && focus.glowSigma < kRecursiveBlurFrom) &&
           !(focus.blurs && focus.blurSigma < kRecursiveBlurFrom);
}

std::size_t GlowAndBlurOperation::StoredBytes(IntRect const& image, PixelOrganization const&,
                                              StoreBands const& bands, int threads) const {
    if (!values.Focuses() || image.IsEmpty()) return 0;
    FocusValues::Focus const& focus = values.focus;
    // Each strip is mixed as soon as it is blurred, a band's samples of
    // the channel at a time beside it, with the mix's work space.
    IntRect const band = StoredBand(image, bands);
    std::size_t const mix =
        host_mapped_length(static_cast<std::size_t>(band.Width()) *
                           static_cast<std::size_t>(band.Height()) * sizeof(float)) +
        MixWorkFloats(StoredStrip(image, bands).Width()) * sizeof(float);
    std::size_t const glow =
        focus.glows ? StoredBlurBytes(image, focus.glowSigma, threads, bands, mix) : 0;
    std::size_t const blur =
        focus.blurs ? StoredBlurBytes(image, focus.blurSigma, threads, bands, mix) : 0;
    return std::max(glow, blur);
}

void GlowAndBlurOperation::ApplyStored(PlaneStore& store, PixelOrganization const& layout,
                                       int scratch, StoreBands const& bands,
                                       OperationRun const& run) const {
    if (!values.Focuses()) return;
    ProgressRange blurRange = run.Progress(*this, 0);
    int const samples = layout.totalChannels;
    for (int i = 0; i < samples; ++i) {
        int const sample = layout.ColorIndex(i);
        ProgressRange part(&blurRange, static_cast<double>(i) / samples,
                           static_cast<double>(i + 1) / samples);
        FocusChannel(values.focus, run.abort, part, i < (values.color ? layout.colorChannels : 1),
                     [&](double sigma, AbortTester& tester, ProgressRange& range,
                         auto const& source, auto const& mix) {
                         BlurStoredChannel(store, sample, scratch, bands, sigma, tester, range,
                                           run.threads, source, mix);
                     });
    }
}

SharpenOperation::SharpenOperation(FilterParameters const& parameters, OperationFrame const& frame,
                                   bool color)
    : values(parameters, frame, color) {
    DeclareProgress({values.sharpensVisibly ? 1.0 : 0.0});
}

FilmOperation::Memory SharpenOperation::WorkingMemory(PixelOrganization const& layout) const {
    if (!values.sharpensVisibly) return {};
    // A copy of every channel of the image, or of its bands where the image
    // is tall, and the direct kernel one more.
    bool const direct = values.sharpenRadius < kRecursiveBlurFrom;
    ZkImageUtils::UnsharpBands const bands = ZkImageUtils::UnsharpBands::For(values.sharpenRadius);
    return {.border = direct ? 2 : 0,
            .bandPlanes = (direct ? 2 : 1) * layout.totalChannels,
            .bandPlanesABuffer = layout.totalChannels,
            .bandRows = bands.RowsHeld(),
            .bandReach = bands.reach,
            .wholeRowsAtMost = bands.WholeRowsAtMost(),
            .blurSigma = values.sharpenRadius};
}

void SharpenOperation::Apply(Image<float>& image, OperationRun const& run) const {
    if (!values.sharpens) return;
    ProgressRange sharpenRange = run.Progress(*this, 0);
    bool const alpha = image.organization.hasAlpha;
    // The glow and the blur leave an image with alpha premultiplied.
    if (alpha && !values.Focuses()) Premultiply(image, false, run.threads);
    if (values.sharpensVisibly) {
        SharedAbortTester tester(run.abort);
        ZkImageUtils::UnsharpMaskInBands(image, values.sharpenRadius, values.sharpenAmount,
                                         values.sharpenThreshold, values.brightnessOnly, tester,
                                         &sharpenRange, 0.0, 1.0, run.threads);
    }
    if (alpha) Premultiply(image, true, run.threads);
}

bool SharpenOperation::WorksStored(PixelOrganization const& layout) const {
    return !layout.hasAlpha;
}

int SharpenOperation::StoredScratchPlanes(PixelOrganization const& layout) const {
    return values.sharpensVisibly ? layout.totalChannels : 0;
}

std::size_t SharpenOperation::StoredBytes(IntRect const& image, PixelOrganization const& layout,
                                          StoreBands const& bands, int threads) const {
    if (!values.sharpensVisibly) return 0;
    return ZkImageUtils::UnsharpMaskStoredBytes(image, layout, values.sharpenRadius, threads,
                                                bands);
}

void SharpenOperation::ApplyStored(PlaneStore& store, PixelOrganization const& layout, int scratch,
                                   StoreBands const& bands, OperationRun const& run) const {
    if (!values.sharpens) return;
    ProgressRange sharpenRange = run.Progress(*this, 0);
    if (!values.sharpensVisibly) return;
    SharedAbortTester tester(run.abort);
    ZkImageUtils::UnsharpMaskStored(
        store, layout, scratch, values.sharpenRadius, values.sharpenAmount, values.sharpenThreshold,
        values.brightnessOnly, tester, &sharpenRange, 0.0, 1.0, run.threads, bands);
}
