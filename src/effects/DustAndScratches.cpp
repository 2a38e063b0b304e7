#include "effects/DustAndScratches.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "effects/FastFBMField.h"
#include "effects/SpeckPixels.h"
#include "framework/ParameterKey.h"
#include "imaging/PseudoRandomSequence.h"

namespace {

using Field = FastFBMField<float>;

// Rows top to bottom, polling abort and reporting [start, start + share] at
// the start of each; mark(row, y) changes the colour samples of one row.
template <class T, class Mark>
void ForEachRow(Image<T>& image, AbortTester const& abortTester, ProgressRange& progress,
                double start, double share, Mark mark) {
    IntRect const& bounds = image.Bounds();
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        abortTester.TestThrow();
        progress.Update(start + share * (y - bounds.top) / bounds.Height());
        mark(image.At(bounds.left, y), static_cast<float>(y));
    }
}

// The absolute x of every pixel of a row, as the fields sample it.
std::vector<float> RowPositions(IntRect const& bounds) {
    std::vector<float> xs(static_cast<std::size_t>(bounds.Width()));
    for (int i = 0; i < bounds.Width(); ++i) xs[i] = static_cast<float>(bounds.left + i);
    return xs;
}

// A strength of 0 leaves integer samples as they are when lightening, but
// darkening still clamps 16-bit ones above full white (a host may hand such
// over); float ones it may change either way (-0 becomes +0, infinity not a
// number).
template <class T>
void Lighten(T* pixel, int channels, float v) {
    if (std::is_integral_v<T> && v == 0.0f) return;
    for (int c = 0; c < channels; ++c) LightenBy(pixel[c], v);
}

template <class T>
void Darken(T* pixel, int channels, float v) {
    if (std::is_same_v<T, unsigned char> && v == 0.0f) return;
    for (int c = 0; c < channels; ++c) DarkenBy(pixel[c], v);
}

// A mark's strength: a raw value that rises with a field's sample, clamped.
float Strength(float raw) {
    return std::clamp(raw, 0.0f, 1.0f);
}

// The raw strengths of a speck and of a scratch.
float Rise(float sample, float level, float gain) {
    return (sample - level) * gain;
}
float ScratchRise(float sample, float offset, float contrast) {
    return (sample + offset - 0.3f) * contrast;
}

// With a positive gain a raw strength rises with the sample (rounding keeps
// the order), so every sample at or below a floor where it is below 0 gives
// strength +0: the fields leave out the octaves that cannot lift a sample
// above that floor. Where the floor does not hold, minus infinity.
constexpr float kFloorMargin = 1.0f / 1024.0f;
float FloorWhere(float floor, float rawAtFloor, float gain) {
    return gain > 0.0f && rawAtFloor < 0.0f ? floor : -std::numeric_limits<float>::infinity();
}

}  // namespace

// Light and dark specks where blotch fields rise above a finer threshold field.
struct DustAndScratchesOperation::Specks {
    std::optional<Field> threshold, light, dark;
    float gain = 0.0f;
    float offset = 0.0f;

    Specks(float longerSide, float downscale, float amount, float size, int seed) {
        float const d = longerSide * (0.01f * size * 0.10000001f + 0.05f) / downscale;
        float const speck = 0.04f * d;
        auto const blotch = static_cast<float>(0.3 * d);
        PseudoRandomSequence random(seed);
        float const darkAmplitude = std::min(1.0f, 0.5f + random.Random_Float(0.1f));
        threshold.emplace(Vector2<float>(speck, speck), 1.0f, OffsetSeed(seed, 1), 0.4f, 1.0f, 0);
        light.emplace(Vector2<float>(blotch, blotch), 0.8f, OffsetSeed(seed, 3), 0.6f, 1.0f, 3);
        dark.emplace(Vector2<float>(blotch, blotch), darkAmplitude, OffsetSeed(seed, 2), 0.6f, 1.0f,
                     3);
        // Specks below a pixel lose contrast instead of flickering.
        gain = (0.01f * amount * 0.39999998f + 0.5f) * (3.0f * std::min(speck, 1.0f));
        offset = 1.0f + (0.1f + 0.01f * amount * -0.2f);
    }

    template <class T>
    void Apply(Image<T>& image, AbortTester const& abortTester, ProgressRange& progress,
               double start, double share) const {
        IntRect const& bounds = image.Bounds();
        int const width = bounds.Width();
        int const channels = image.organization.colorChannels;
        std::vector<float> const xs = RowPositions(bounds);
        std::vector<float> rows(static_cast<std::size_t>(width) * 5);
        float* const ys = rows.data();
        float* const levels = ys + width;
        float* const floors = levels + width;
        float* const lights = floors + width;
        float* const darks = lights + width;
        float const g = gain;
        float const o = offset;
        ForEachRow(image, abortTester, progress, start, share, [&](T* pixel, float y) {
            std::fill(ys, ys + width, y);
            threshold->SampleMany(xs.data(), ys, width, levels);
            for (int i = 0; i < width; ++i) {
                levels[i] = o + levels[i];
                float const floor = levels[i] - kFloorMargin;
                floors[i] = FloorWhere(floor, Rise(floor, levels[i], g), g);
            }
            light->SampleManyAbove(xs.data(), ys, floors, width, lights);
            dark->SampleManyAbove(xs.data(), ys, floors, width, darks);
            for (int i = 0; i < width; ++i) {
                lights[i] = Strength(Rise(lights[i], levels[i], g));
                darks[i] = Strength(Rise(darks[i], levels[i], g));
            }
            for (int i = 0; i < width; ++i, pixel += image.pixelStep) {
                Lighten(pixel, channels, lights[i]);
                Darken(pixel, channels, darks[i]);
            }
        });
    }
};

// Light scratches in three families of directions.
struct DustAndScratchesOperation::Scratches {
    std::optional<Field> scratches[3];
    std::optional<Field> fibres[3];
    float edge = 0.0f;
    // Per family: a scratch shows where its field's sample plus the offset
    // rises above 0.3, in proportion to the contrast.
    float offsets[3]{}, contrasts[3]{};
    float wobble = 0.0f;
    float cosines[3]{}, negativeSines[3]{};
    // Per family, the sample at or below which no scratch shows.
    float floors[3]{};

    Scratches(float longerSide, float downscale, float amount, float size, float lengthShare,
              int seed) {
        float const a = 0.01f * amount;
        float const visibility = 0.3f + 0.5f * a;
        float const w0 = longerSide * (0.01f * size * 0.024f + 0.006f) / downscale;
        float const thickness = std::clamp(w0 / 18.0f, 0.0f, 1.0f);
        float const unit = std::max(3.0f, w0);

        PseudoRandomSequence random(seed);
        float const r1 = random.Random_Float(0.5f, 1.5f);
        int const m1 = random.Random(10, 40);
        float const r2 = random.Random_Float(0.5f, 1.5f);
        int const m2 = random.Random(20, 40);
        float const r3 = random.Random_Float(0.8f, 1.0f);
        int const m3 = random.Random(40, 50);
        float const base = 7.0f * unit;
        auto length = [&](int m) {
            return (static_cast<float>(m) * unit - base) * lengthShare + base;
        };
        float const l1 = length(m1), l2 = length(m2), l3 = length(m3);
        scratches[0].emplace(Vector2<float>(l1, unit * r1), 0.5f, seed, thickness * 0.39f + 0.3f,
                             1.0f, 0);
        scratches[1].emplace(Vector2<float>(l2, unit * r2), 0.5f, OffsetSeed(seed, 1),
                             thickness * 0.40999997f + 0.3f, 1.0f, 0);
        scratches[2].emplace(Vector2<float>(l3, unit * r3), 0.5f, OffsetSeed(seed, 2),
                             thickness * 0.43f + 0.3f, 1.0f, 0);
        edge = static_cast<float>(std::min(static_cast<double>(l1), 1.0) *
                                  (static_cast<double>(thickness) * 0.7 + 0.3));

        float const k = 0.06f * a - 0.05f;
        offsets[0] = random.Random_Float(0.8f, 1.5f) * k;
        offsets[1] = random.Random_Float(0.8f, 1.4f) * k;
        offsets[2] = random.Random_Float(0.8f, 1.3f) * k;
        float const shares[3] = {0.46f, 0.69f, 0.91f};
        for (int f = 0; f < 3; ++f) {
            contrasts[f] = visibility * shares[f] / 0.14999998f;
            float const floor = (0.3f - offsets[f]) - kFloorMargin;
            floors[f] =
                FloorWhere(floor, ScratchRise(floor, offsets[f], contrasts[f]), contrasts[f]);
        }

        PseudoRandomSequence directions(seed);
        float const b1 = directions.Random_Float(0.9f, 1.1f);
        float const b2 = directions.Random_Float(0.9f, 1.1f);
        float const b3 = directions.Random_Float(1.0f, 1.05f);
        constexpr float kPi = 3.1415927f;
        float const phi1 = kPi * (0.5f * (0.3f * (b1 + b1)));
        float const phi2 = kPi * (0.5f * ((b2 + b2) * 0.7f));
        float const phi3 = kPi * (0.5f * (b3 + b3));

        float const fibreCell = unit + (1000.0f * unit - unit) * 0.59999996f;
        wobble = 0.099999994f * fibreCell;
        fibres[0].emplace(Vector2<float>(fibreCell, fibreCell), 0.3f, OffsetSeed(seed, 3), 1.0f,
                          1.0f, 0);
        fibres[1].emplace(Vector2<float>(0.9f * fibreCell, 0.9f * fibreCell), 0.4f,
                          OffsetSeed(seed, 4), 1.0f, 1.0f, 0);
        fibres[2].emplace(Vector2<float>(0.8f * fibreCell, 0.8f * fibreCell), 0.35f,
                          OffsetSeed(seed, 5), 1.0f, 1.0f, 0);

        // Each family has long thin cells along its direction, made wavy by a
        // coarse fibre field.
        float const angles[3] = {phi1, phi2, phi3};
        for (int i = 0; i < 3; ++i) {
            cosines[i] = std::cos(angles[i]);
            negativeSines[i] = -std::sin(angles[i]);
        }
    }

    template <class T>
    void Apply(Image<T>& image, AbortTester const& abortTester, ProgressRange& progress,
               double start, double share) const {
        IntRect const& bounds = image.Bounds();
        int const width = bounds.Width();
        int const channels = image.organization.colorChannels;
        std::vector<float> const xs = RowPositions(bounds);
        std::vector<float> rows(static_cast<std::size_t>(width) * 12);
        float* const u = rows.data();
        float* const v = u + width;
        float* const fibre = v + width;
        float* const s[3] = {fibre + width, fibre + 2 * width, fibre + 3 * width};
        float* const t = fibre + 4 * width;
        float* const below[3] = {t + width, t + 2 * width, t + 3 * width};
        for (int f = 0; f < 3; ++f) std::fill(below[f], below[f] + width, floors[f]);
        float const o[3] = {offsets[0], offsets[1], offsets[2]};
        float const c[3] = {contrasts[0], contrasts[1], contrasts[2]};
        float const e = edge;
        ForEachRow(image, abortTester, progress, start, share, [&](T* pixel, float y) {
            for (int f = 0; f < 3; ++f) {
                // The positions turned by minus the family's angle.
                float const cosine = cosines[f], negativeSine = negativeSines[f];
                for (int i = 0; i < width; ++i) {
                    u[i] = cosine * xs[i] - negativeSine * y;
                    v[i] = y * cosine + negativeSine * xs[i];
                }
                fibres[f]->SampleMany(u, v, width, fibre);
                float const w = wobble;
                for (int i = 0; i < width; ++i) v[i] = v[i] + fibre[i] * w;
                scratches[f]->SampleManyAbove(u, v, below[f], width, s[f]);
                float* const strength = s[f];
                for (int i = 0; i < width; ++i) {
                    strength[i] = Strength(ScratchRise(strength[i], o[f], c[f]));
                }
            }
            // The families' strengths combined, in steps that vectorise.
            float const* const t1 = s[0];
            float const* const t2 = s[1];
            float const* const t3 = s[2];
            for (int i = 0; i < width; ++i) {
                float const t12 = t2[i] * (1.0f - t1[i]) + t1[i];
                t[i] = t3[i] * (1.0f - t12) + t12;
            }
            for (int i = 0; i < width; ++i) t[i] = Strength(t[i]);
            for (int i = 0; i < width; ++i, pixel += image.pixelStep) {
                Lighten(pixel, channels, t[i] * e);
            }
        });
    }
};

DustAndScratchesOperation::DustAndScratchesOperation(FilterParameters const& set,
                                                     OperationFrame const& frame) {
    int const scratchAmount = set.GetParameter<int>("DSss"_key);
    int const dustAmount = set.GetParameter<int>("DSst"_key);
    auto const size = static_cast<float>(set.GetParameter<int>("DSsi"_key));
    int const seed = set.GetParameter<int>("RndS"_key);
    // One part, weighing nothing when no mark is drawn.
    DeclareProgress({scratchAmount != 0 || dustAmount != 0 ? 1.0 : 0.0});
    // Every size follows the longer side of the full-resolution layer.
    IntRect const& layer = frame.layerRect;
    auto const longerSide = static_cast<float>(std::max(layer.Width(), layer.Height()));
    auto const downscale = static_cast<float>(frame.downscale);
    if (dustAmount > 0) {
        dustShare = scratchAmount != 0 ? 0.5 : 1.0;
        specks = std::make_shared<Specks const>(longerSide, downscale,
                                                static_cast<float>(dustAmount), size, seed);
    }
    if (scratchAmount > 0) {
        scratchStart = dustAmount != 0 ? 0.5 : 0.0;
        float const lengthShare = 0.01f * static_cast<float>(set.GetParameter<int>("DSsl"_key));
        scratchMarks = std::make_shared<Scratches const>(
            longerSide, downscale, static_cast<float>(scratchAmount), size, lengthShare, seed);
    }
}

template <class T>
void DustAndScratchesOperation::Apply(Image<T>& image, OperationRun const& run) const {
    if (image.Bounds().IsEmpty()) return;
    ProgressRange range = run.Progress(*this, 0);
    if (specks) specks->Apply(image, run.abort, range, 0.0, dustShare);
    if (scratchMarks) {
        scratchMarks->Apply(image, run.abort, range, scratchStart, 1.0 - scratchStart);
    }
}

#define VELMO_DUST_AND_SCRATCHES(T) \
    template void DustAndScratchesOperation::Apply(Image<T>&, OperationRun const&) const;
VELMO_DUST_AND_SCRATCHES(unsigned char)
VELMO_DUST_AND_SCRATCHES(unsigned short)
VELMO_DUST_AND_SCRATCHES(float)
#undef VELMO_DUST_AND_SCRATCHES
