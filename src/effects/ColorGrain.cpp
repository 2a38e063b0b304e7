#include "effects/ColorGrain.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/ColorGrainField.h"
#include "effects/FieldLattice.h"
#include "effects/FilmRenderValues.h"
#include "framework/ParameterKey.h"
#include "imaging/NumericHelpers.h"
#include "imaging/ZkColorUtilSse2.h"

namespace {

// One step below the nearest float of 0.3: the gain and roughness curves are
// tuned to it.
constexpr float kRoughnessSlope = std::bit_cast<float>(0x3E999999u);

// Push processing in stops / 3, as the looks read it.
float Push(FilterParameters const& parameters) {
    return static_cast<float>(parameters.GetParameter<double>("BWpu"_key) / 3.0);
}

float BandStrength(FilterParameters const& parameters, int key, float overall, float scale) {
    float const band = static_cast<float>(0.01 * parameters.GetParameter<double>(key)) +
                       (Push(parameters) * 0.2f + 0.0f);
    return scale * (overall * std::clamp(band, 0.0f, 1.0f));
}

// Four lanes at a time; each lane gets the bits the scalar steps, with their
// branches, give its pixel.
using ZkColorUtil::sse2::Select;

// 0 below lo, 1 above lo + 0.5, a smooth step between: (v - lo) / 0.5 is
// doubling, exactly.
inline __m128 SmoothStep(float lo, __m128 v) {
    __m128 const from = _mm_set1_ps(lo);
    __m128 const t = _mm_mul_ps(_mm_sub_ps(v, from), _mm_set1_ps(2.0f));
    __m128 const step = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(t, _mm_set1_ps(-2.0f)), _mm_set1_ps(3.0f)),
                                   _mm_mul_ps(t, t));
    __m128 const above = _mm_cmpgt_ps(v, _mm_set1_ps(lo + 0.5f));
    return _mm_andnot_ps(_mm_cmplt_ps(v, from), Select(above, _mm_set1_ps(1.0f), step));
}

// std::clamp(v, lo, hi): max and min return v, not a bound, for NaN and -0.
inline __m128 Clamp(__m128 v, __m128 lo, __m128 hi) {
    return _mm_min_ps(hi, _mm_max_ps(lo, v));
}

inline __m128 Negate(__m128 v) {
    return _mm_xor_ps(v, _mm_set1_ps(-0.0f));
}

// Positive_fMod(h, 1) without the library calls: fmod by 1 is exact and equals
// h minus its truncation wherever that fits an int; the library takes the rest.
inline __m128 WrapHue(__m128 h) {
    __m128 r = _mm_sub_ps(h, _mm_cvtepi32_ps(_mm_cvttps_epi32(h)));
    r = Select(_mm_cmplt_ps(r, _mm_setzero_ps()), _mm_add_ps(r, _mm_set1_ps(1.0f)), r);
    r = _mm_andnot_ps(_mm_cmpeq_ps(r, _mm_set1_ps(1.0f)), r);
    __m128 const fits = _mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), h), _mm_set1_ps(2147483648.0f));
    if (_mm_movemask_ps(fits) != 0xF) {
        alignas(16) float in[4], out[4];
        _mm_store_ps(in, h);
        _mm_store_ps(out, r);
        for (int i = 0; i < 4; ++i) {
            if (!(std::fabs(in[i]) < 2147483648.0f)) out[i] = Positive_fMod(in[i], 1.0f);
        }
        r = _mm_load_ps(out);
    }
    return r;
}

inline std::uint32_t Mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// The low 32 bits of the lanes' products.
inline __m128i MultiplyLow(__m128i a, std::uint32_t factor) {
    __m128i const f = _mm_set1_epi32(static_cast<int>(factor));
    __m128i const even = _mm_mul_epu32(a, f);
    __m128i const odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), f);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

inline __m128i Mix(__m128i h) {
    h = _mm_xor_si128(h, _mm_srli_epi32(h, 16));
    h = MultiplyLow(h, 0x7FEB352Du);
    h = _mm_xor_si128(h, _mm_srli_epi32(h, 15));
    h = MultiplyLow(h, 0x846CA68Bu);
    return _mm_xor_si128(h, _mm_srli_epi32(h, 16));
}

// The hue a colourless pixel is given: a function of its absolute position and
// the key alone, so it does not depend on how the image was cut. [0, 1).
// rowHash is Mix(y + key) of the pixels' row.
inline __m128 ColourlessHue(__m128i x, std::uint32_t rowHash) {
    __m128i const h = Mix(_mm_xor_si128(_mm_set1_epi32(static_cast<int>(rowHash)), x));
    return _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(h, 8)), _mm_set1_ps(0x1p-24f));
}

// The shaping curve on brightness noise of either sign.
inline __m128 ShapeNoise(ColorGrainSettings const& s, __m128 noise) {
    __m128 const positive = _mm_cmpge_ps(noise, _mm_setzero_ps());
    __m128 const v = Select(positive, noise, Negate(noise));
    __m128 const lambda = _mm_set1_ps(s.lambda);
    __m128 const shaped =
        Clamp(_mm_add_ps(_mm_div_ps(_mm_set1_ps(s.mu), _mm_sub_ps(_mm_sub_ps(_mm_set1_ps(1.0f), v), lambda)),
                         lambda),
              _mm_setzero_ps(), _mm_set1_ps(1.0f));
    return Select(positive, shaped, Negate(shaped));
}

// Grain of four pixels of a row from their three noise values: hue,
// saturation and brightness move by the noise weighted by the pixel's bands.
inline void GrainPixels(ColorGrainSettings const& s, __m128& red, __m128& green, __m128& blue,
                        __m128 noiseHue, __m128 noiseSaturation, __m128 noiseBrightness, __m128i x,
                        std::uint32_t rowHash) {
    __m128 hue, saturation, brightness;
    ZkColorUtil::RGBtoHSB(red, green, blue, hue, saturation, brightness);
    __m128 const low = SmoothStep(0.0f, brightness);
    __m128 const high = SmoothStep(0.5f, brightness);
    __m128 const shadowBand = _mm_sub_ps(SmoothStep(-0.5f, brightness), low);
    __m128 const midtoneBand = _mm_sub_ps(low, high);
    __m128 const highlightBand = _mm_sub_ps(high, SmoothStep(1.0f, brightness));
    if (s.shaped) noiseBrightness = ShapeNoise(s, noiseBrightness);
    __m128 const colourless = _mm_cmpeq_ps(saturation, _mm_setzero_ps());
    if (_mm_movemask_ps(colourless) != 0) {
        hue = Select(colourless, ColourlessHue(x, rowHash), hue);
    }
    __m128 const w = _mm_add_ps(
        _mm_mul_ps(_mm_set1_ps(s.highlight), highlightBand),
        _mm_add_ps(_mm_mul_ps(_mm_set1_ps(s.midtone), midtoneBand),
                   _mm_mul_ps(_mm_set1_ps(s.shadow), shadowBand)));
    __m128 const zero = _mm_setzero_ps();
    __m128 const one = _mm_set1_ps(1.0f);
    hue = WrapHue(
        _mm_add_ps(hue, _mm_mul_ps(_mm_mul_ps(noiseHue, w), _mm_set1_ps(s.hueAmount))));
    saturation = Clamp(
        _mm_add_ps(saturation,
                   _mm_mul_ps(_mm_mul_ps(noiseSaturation, w), _mm_set1_ps(s.saturationAmount))),
        zero, one);
    brightness = Clamp(
        _mm_add_ps(brightness,
                   _mm_mul_ps(noiseBrightness, _mm_mul_ps(w, _mm_set1_ps(s.brightnessGain)))),
        zero, one);
    ZkColorUtil::HSBtoRGB(hue, saturation, brightness, red, green, blue);
}

}  // namespace

ColorGrainSettings ColorGrainSettings::From(FilterParameters const& parameters,
                                            IntRect const& document, double downscale) {
    ColorGrainSettings s;
    float scale = 1.0f;
    s.cellSize = FilmRenderValues::GrainSize(parameters, downscale, scale, document);
    float const overall = static_cast<float>(0.01 * parameters.GetParameter<double>("CGst"_key));
    s.shadow = BandStrength(parameters, "CGsh"_key, overall, scale);
    s.midtone = BandStrength(parameters, "CGmi"_key, overall, scale);
    s.highlight = BandStrength(parameters, "CGhi"_key, overall, scale);

    float const roughness =
        std::clamp(static_cast<float>(0.01 * parameters.GetParameter<int>("CGgo"_key)) +
                       (Push(parameters) * 0.3f + 0.0f),
                   0.0f, 1.0f);
    s.brightnessGain = 0.3f / ((roughness * kRoughnessSlope + 0.35f) * 2.0f);
    float const b = roughness * 0.6f + 0.2f;
    float const a = b - 0.5f;
    s.shaped = !(std::fabs(a) < 0.00001f);
    if (s.shaped) {
        s.lambda = b * 0.5f / a;
        s.mu = (s.lambda - 1.0f) * s.lambda;
    }

    float const variation = static_cast<float>(parameters.GetParameter<int>("CGgc"_key) * 0.01);
    s.hueAmount = variation * 0.4f;
    s.saturationAmount = variation * 0.8f;
    return s;
}

float ColorGrainSettings::Shape(float v) const {
    return std::clamp(mu / ((1.0f - v) - lambda) + lambda, 0.0f, 1.0f);
}

ColorGrainOperation::ColorGrainOperation(FilterParameters const& parameters,
                                         OperationFrame const& frame)
    : settings(ColorGrainSettings::From(parameters, frame.documentRect, frame.downscale)) {
    if (settings.IsOff()) return;
    field = std::make_unique<ColorGrainField<float>>(
        Vector2<float>(settings.cellSize, settings.cellSize), 1.0f, OffsetSeed(frame.seed, 31),
        0.5f, 1.0f, 0);
    hueKey = static_cast<std::uint32_t>(OffsetSeed(frame.seed, 101));
}

void ColorGrainOperation::Apply(Image<float>& image, OperationRun const& run) const {
    PixelOrganization const& layout = image.organization;
    IntRect const& b = image.Bounds();
    if (!Acts(layout) || b.IsEmpty()) return;
    // A local, which the stores into the planes cannot alias.
    ColorGrainSettings const s = settings;
    ProgressRange progress = run.progress(0);
    int const width = b.Width();
    // Six planes of the row: the noise, then the colour; whole vectors, the
    // lanes past the row's end left at 0.
    int const padded = (width + 3) & ~3;
    std::vector<float> planes(static_cast<std::size_t>(padded) * 6, 0.0f);
    float* plane[6];
    for (int c = 0; c < 6; ++c) plane[c] = planes.data() + static_cast<std::size_t>(c) * padded;
    int const red = layout.ColorIndex(0);
    auto const columns = field->ColumnsOf(b.left, width);
    for (int y = b.top; y < b.bottom; ++y) {
        run.abort.TestThrow();
        progress.Update(static_cast<double>(y - b.top) / (b.bottom - b.top));
        field->SampleRow(columns, y, plane[0], plane[1], plane[2]);
        float* const row = image.At(b.left, y) + red;
        std::size_t const step = image.pixelStep;
        for (int i = 0; i < width; ++i) {
            for (int c = 0; c < 3; ++c) plane[3 + c][i] = row[i * step + c];
        }
        std::uint32_t const rowHash = Mix(static_cast<std::uint32_t>(y) + hueKey);
        for (int i = 0; i < padded; i += 4) {
            __m128 r = _mm_load_ps(plane[3] + i);
            __m128 g = _mm_load_ps(plane[4] + i);
            __m128 bl = _mm_load_ps(plane[5] + i);
            __m128i const x = _mm_add_epi32(_mm_set1_epi32(b.left + i), _mm_setr_epi32(0, 1, 2, 3));
            GrainPixels(s, r, g, bl, _mm_load_ps(plane[0] + i), _mm_load_ps(plane[1] + i),
                        _mm_load_ps(plane[2] + i), x, rowHash);
            _mm_store_ps(plane[3] + i, r);
            _mm_store_ps(plane[4] + i, g);
            _mm_store_ps(plane[5] + i, bl);
        }
        for (int i = 0; i < width; ++i) {
            for (int c = 0; c < 3; ++c) row[i * step + c] = plane[3 + c][i];
        }
    }
}
