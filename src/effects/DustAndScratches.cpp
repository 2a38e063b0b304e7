#include "effects/DustAndScratches.h"

#include <algorithm>
#include <cmath>
#include <optional>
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

template <class T>
void Lighten(T* pixel, int channels, float v) {
    for (int c = 0; c < channels; ++c) LightenBy(pixel[c], v);
}

template <class T>
void Darken(T* pixel, int channels, float v) {
    for (int c = 0; c < channels; ++c) DarkenBy(pixel[c], v);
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
        std::vector<float> rows(static_cast<std::size_t>(width) * 4);
        float* const ys = rows.data();
        float* const n = ys + width;
        float* const lights = n + width;
        float* const darks = lights + width;
        ForEachRow(image, abortTester, progress, start, share, [&](T* pixel, float y) {
            std::fill(ys, ys + width, y);
            threshold->SampleMany(xs.data(), ys, width, n);
            light->SampleMany(xs.data(), ys, width, lights);
            dark->SampleMany(xs.data(), ys, width, darks);
            for (int i = 0; i < width; ++i, pixel += image.pixelStep) {
                float const level = offset + n[i];
                Lighten(pixel, channels, std::clamp((lights[i] - level) * gain, 0.0f, 1.0f));
                Darken(pixel, channels, std::clamp((darks[i] - level) * gain, 0.0f, 1.0f));
            }
        });
    }
};

// Light scratches in three families of directions.
struct DustAndScratchesOperation::Scratches {
    std::optional<Field> scratches[3];
    std::optional<Field> fibres[3];
    float edge = 0.0f;
    float o1 = 0.0f, o2 = 0.0f, o3 = 0.0f;
    float c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
    float wobble = 0.0f;
    float cosines[3]{}, negativeSines[3]{};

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
        o1 = random.Random_Float(0.8f, 1.5f) * k;
        o2 = random.Random_Float(0.8f, 1.4f) * k;
        o3 = random.Random_Float(0.8f, 1.3f) * k;
        c1 = visibility * 0.46f / 0.14999998f;
        c2 = visibility * 0.69f / 0.14999998f;
        c3 = visibility * 0.91f / 0.14999998f;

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
        std::vector<float> rows(static_cast<std::size_t>(width) * 9);
        float* const u = rows.data();
        float* const v = u + width;
        float* const fibre = v + width;
        float* const s[3] = {fibre + width, fibre + 2 * width, fibre + 3 * width};
        float* const t = fibre + 4 * width;
        ForEachRow(image, abortTester, progress, start, share, [&](T* pixel, float y) {
            for (int f = 0; f < 3; ++f) {
                // The positions turned by minus the family's angle.
                for (int i = 0; i < width; ++i) {
                    u[i] = cosines[f] * xs[i] - negativeSines[f] * y;
                    v[i] = y * cosines[f] + negativeSines[f] * xs[i];
                }
                fibres[f]->SampleMany(u, v, width, fibre);
                for (int i = 0; i < width; ++i) v[i] = v[i] + fibre[i] * wobble;
                scratches[f]->SampleMany(u, v, width, s[f]);
            }
            for (int i = 0; i < width; ++i) {
                float const t1 = std::clamp((s[0][i] + o1 - 0.3f) * c1, 0.0f, 1.0f);
                float const t2 = std::clamp((s[1][i] + o2 - 0.3f) * c2, 0.0f, 1.0f);
                float const t3 = std::clamp((o3 + s[2][i] - 0.3f) * c3, 0.0f, 1.0f);
                float const t12 = t2 * (1.0f - t1) + t1;
                t[i] = std::clamp(t3 * (1.0f - t12) + t12, 0.0f, 1.0f) * edge;
            }
            for (int i = 0; i < width; ++i, pixel += image.pixelStep) {
                Lighten(pixel, channels, t[i]);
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

int DustAndScratchesOperation::ProgressWeight(FilterParameters const& set) {
    return set.GetParameter<int>("DSst"_key) != 0 || set.GetParameter<int>("DSss"_key) != 0;
}

template <class T>
void DustAndScratchesOperation::Apply(Image<T>& image, OperationRun const& run) const {
    if (image.Bounds().IsEmpty()) return;
    ProgressRange progress = run.progress(0);
    if (specks) specks->Apply(image, run.abort, progress, 0.0, dustShare);
    if (scratchMarks) {
        scratchMarks->Apply(image, run.abort, progress, scratchStart, 1.0 - scratchStart);
    }
}

template <class T>
void DustAndScratches(RenderRecord<T> const* record, ProgressRange progress, Image<T>& image) {
    DustAndScratchesOperation const marks(*record->parameters, OperationFrame::Of(*record));
    marks.Apply(image, {*record->abortTester, [&](int) { return progress; }});
}

#define VELMO_DUST_AND_SCRATCHES(T)                                                       \
    template void DustAndScratchesOperation::Apply(Image<T>&, OperationRun const&) const; \
    template void DustAndScratches(RenderRecord<T> const*, ProgressRange, Image<T>&);
VELMO_DUST_AND_SCRATCHES(unsigned char)
VELMO_DUST_AND_SCRATCHES(unsigned short)
VELMO_DUST_AND_SCRATCHES(float)
#undef VELMO_DUST_AND_SCRATCHES
