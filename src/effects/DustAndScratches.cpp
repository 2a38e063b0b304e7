#include "effects/DustAndScratches.h"

#include <algorithm>
#include <cmath>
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

// Light and dark specks where blotch fields rise above a finer threshold field.
template <class T>
void DustPass(Image<T>& image, float longerSide, float downscale, float amount, float size,
              int seed, AbortTester const& abortTester, ProgressRange& progress, double start,
              double share) {
    float const d = longerSide * (0.01f * size * 0.10000001f + 0.05f) / downscale;
    float const speck = 0.04f * d;
    auto const blotch = static_cast<float>(0.3 * d);
    PseudoRandomSequence random(seed);
    float const darkAmplitude = std::min(1.0f, 0.5f + random.Random_Float(0.1f));
    Field const threshold({speck, speck}, 1.0f, OffsetSeed(seed, 1), 0.4f, 1.0f, 0);
    Field const light({blotch, blotch}, 0.8f, OffsetSeed(seed, 3), 0.6f, 1.0f, 3);
    Field const dark({blotch, blotch}, darkAmplitude, OffsetSeed(seed, 2), 0.6f, 1.0f, 3);
    // Specks below a pixel lose contrast instead of flickering.
    float const gain = (0.01f * amount * 0.39999998f + 0.5f) * (3.0f * std::min(speck, 1.0f));
    float const offset = 1.0f + (0.1f + 0.01f * amount * -0.2f);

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
        threshold.SampleMany(xs.data(), ys, width, n);
        light.SampleMany(xs.data(), ys, width, lights);
        dark.SampleMany(xs.data(), ys, width, darks);
        for (int i = 0; i < width; ++i, pixel += image.pixelStep) {
            float const level = offset + n[i];
            Lighten(pixel, channels, std::clamp((lights[i] - level) * gain, 0.0f, 1.0f));
            Darken(pixel, channels, std::clamp((darks[i] - level) * gain, 0.0f, 1.0f));
        }
    });
}

// Light scratches in three families of directions.
template <class T>
void ScratchPass(Image<T>& image, float longerSide, float downscale, float amount, float size,
                 float lengthShare, int seed, AbortTester const& abortTester,
                 ProgressRange& progress, double start, double share) {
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
    auto length = [&](int m) { return (static_cast<float>(m) * unit - base) * lengthShare + base; };
    float const l1 = length(m1), l2 = length(m2), l3 = length(m3);
    Field const s1({l1, unit * r1}, 0.5f, seed, thickness * 0.39f + 0.3f, 1.0f, 0);
    Field const s2({l2, unit * r2}, 0.5f, OffsetSeed(seed, 1), thickness * 0.40999997f + 0.3f, 1.0f,
                   0);
    Field const s3({l3, unit * r3}, 0.5f, OffsetSeed(seed, 2), thickness * 0.43f + 0.3f, 1.0f, 0);
    auto const edge = static_cast<float>(std::min(static_cast<double>(l1), 1.0) *
                                         (static_cast<double>(thickness) * 0.7 + 0.3));

    float const k = 0.06f * a - 0.05f;
    float const o1 = random.Random_Float(0.8f, 1.5f) * k;
    float const o2 = random.Random_Float(0.8f, 1.4f) * k;
    float const o3 = random.Random_Float(0.8f, 1.3f) * k;
    float const c1 = visibility * 0.46f / 0.14999998f;
    float const c2 = visibility * 0.69f / 0.14999998f;
    float const c3 = visibility * 0.91f / 0.14999998f;

    PseudoRandomSequence directions(seed);
    float const b1 = directions.Random_Float(0.9f, 1.1f);
    float const b2 = directions.Random_Float(0.9f, 1.1f);
    float const b3 = directions.Random_Float(1.0f, 1.05f);
    constexpr float kPi = 3.1415927f;
    float const phi1 = kPi * (0.5f * (0.3f * (b1 + b1)));
    float const phi2 = kPi * (0.5f * ((b2 + b2) * 0.7f));
    float const phi3 = kPi * (0.5f * (b3 + b3));

    float const fibreCell = unit + (1000.0f * unit - unit) * 0.59999996f;
    float const wobble = 0.099999994f * fibreCell;
    Field const h1({fibreCell, fibreCell}, 0.3f, OffsetSeed(seed, 3), 1.0f, 1.0f, 0);
    Field const h2({0.9f * fibreCell, 0.9f * fibreCell}, 0.4f, OffsetSeed(seed, 4), 1.0f, 1.0f, 0);
    Field const h3({0.8f * fibreCell, 0.8f * fibreCell}, 0.35f, OffsetSeed(seed, 5), 1.0f, 1.0f, 0);

    // Each family has long thin cells along its direction, made wavy by a
    // coarse fibre field.
    float const angles[3] = {phi1, phi2, phi3};
    float cosines[3], negativeSines[3];
    for (int i = 0; i < 3; ++i) {
        cosines[i] = std::cos(angles[i]);
        negativeSines[i] = -std::sin(angles[i]);
    }
    Field const* const scratches[3] = {&s1, &s2, &s3};
    Field const* const fibres[3] = {&h1, &h2, &h3};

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
        for (int i = 0; i < width; ++i, pixel += image.pixelStep) Lighten(pixel, channels, t[i]);
    });
}

}  // namespace

template <class T>
void DustAndScratches(RenderParameters<T> const* parameters, ProgressRange progress,
                      Image<T>& image) {
    FilterParameters const& set = *parameters->parameters;
    int const scratchAmount = set.GetParameter<int>("DSss"_key);
    int const dustAmount = set.GetParameter<int>("DSst"_key);
    auto const size = static_cast<float>(set.GetParameter<int>("DSsi"_key));
    int const seed = set.GetParameter<int>("RndS"_key);
    if (image.Bounds().IsEmpty()) return;

    // Every size follows the longer side of the full-resolution layer.
    IntRect const& layer = parameters->layerRect;
    auto const longerSide = static_cast<float>(std::max(layer.Width(), layer.Height()));
    auto const downscale = static_cast<float>(parameters->downscale);
    AbortTester const& abortTester = *parameters->abortTester;

    if (dustAmount > 0) {
        double const share = scratchAmount != 0 ? 0.5 : 1.0;
        DustPass(image, longerSide, downscale, static_cast<float>(dustAmount), size, seed,
                 abortTester, progress, 0.0, share);
    }
    if (scratchAmount > 0) {
        double const start = dustAmount != 0 ? 0.5 : 0.0;
        float const lengthShare = 0.01f * static_cast<float>(set.GetParameter<int>("DSsl"_key));
        ScratchPass(image, longerSide, downscale, static_cast<float>(scratchAmount), size,
                    lengthShare, seed, abortTester, progress, start, 1.0 - start);
    }
}

template void DustAndScratches(RenderParameters<unsigned char> const*, ProgressRange,
                               Image<unsigned char>&);
template void DustAndScratches(RenderParameters<unsigned short> const*, ProgressRange,
                               Image<unsigned short>&);
template void DustAndScratches(RenderParameters<float> const*, ProgressRange, Image<float>&);
