/*
 * Builds the tables of a seeded gradient noise field and samples them a row of pixels at a time,
 * three channels per pixel. The constructor draws gradients, shuffles them and packs them into
 * records that a lattice hash reaches through a byte offset. ColumnsOf works out what depends on
 * x; SampleRow adds what depends on y and sums the octaves. Columns hold permutation entries and
 * an octave stride, so they must come from the field that samples them. The float steps keep the
 * order of Sample, since both must agree bit for bit.
 */
#include "effects/ColorGrainField.h"

#include <emmintrin.h>

#include <cmath>
#include <type_traits>
#include <utility>

#include "imaging/PseudoRandomSequence.h"

namespace {

float RandomAngle(PseudoRandomSequence& random) {
    // The draw is rounded to float before the double multiply; without that cast the angles, and
    // so the noise of a seed, could change.
    double const r = static_cast<float>(random.Random_Double(1.0));
    return static_cast<float>(r * 6.283185308);
}

// The gradient values of one table entry.
struct Gradient {
    float x;
    float y;
    float constant;
};

// dx * x + constant + dy * y for the three channels at once.
inline __m128 Corner(char const* record, __m128 dx, __m128 dy) {
    // x, y and constant start at floats 0, 4 and 8 of a GradientRecord. The aligned loads rely on
    // records being 48 bytes long and 16-byte aligned.
    float const* const r = reinterpret_cast<float const*>(record);
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, _mm_load_ps(r)), _mm_load_ps(r + 8)),
                      _mm_mul_ps(dy, _mm_load_ps(r + 4)));
}

template <int lane>
inline __m128 Broadcast(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(lane, lane, lane, lane));
}

}  // namespace

template <class T>
ColorGrainField<T>::ColorGrainField(Vector2<T> cell, T amplitude, int seed, T persistence,
                                    T downscale, int requestedOctaves)
    : octaves(persistence, requestedOctaves),
      amplitude(amplitude),
      cellSize{cell.x / downscale, cell.y / downscale},
      inverseCellSize{1 / cellSize.x, 1 / cellSize.y} {
    static_assert(std::is_same_v<T, float>, "the row sampler works on floats");
    ShuffleLattice(seed, permutation, folded, kLatticeSize, kTableSize);
    // The tables draw the same sequence again from its start.
    PseudoRandomSequence random(seed);
    Gradient gradients[kGradientCount];
    // One angle fills two neighbouring entries, cosine in the even one and sine in the odd one, so
    // 258 rounds fill all 516. Reordering the draws would change the noise a seed gives.
    for (int k = 0; k < kGradientCount / 2; ++k) {
        float const t1 = RandomAngle(random);
        gradients[2 * k].x = std::cos(t1) * amplitude;
        gradients[2 * k + 1].x = std::sin(t1) * amplitude;
        float const t2 = RandomAngle(random);
        gradients[2 * k].y = std::cos(t2) * amplitude;
        gradients[2 * k + 1].y = std::sin(t2) * amplitude;
        float const t3 = RandomAngle(random);
        gradients[2 * k].constant = std::cos(t3) * 0.5f * amplitude;
        gradients[2 * k + 1].constant = std::sin(t3) * 0.5f * amplitude;
    }
    // One less than the table length: the last entry is only ever swapped away.
    int const range = kGradientCount - 1;
    for (int j = 0; j < kGradientCount; ++j) {
        // Each component is swapped by its own draw, so a final entry can mix values that came
        // from different rounds above.
        std::swap(gradients[j].x, gradients[random.Random(range)].x);
        std::swap(gradients[j].y, gradients[random.Random(range)].y);
        std::swap(gradients[j].constant, gradients[random.Random(range)].constant);
    }
    for (int h = 0; h < kTableSize; ++h) {
        GradientRecord& r = records[h];
        for (int c = 0; c < 3; ++c) {
            // The spare entries past kTableSize keep this in bounds: the last record, h = 511,
            // reads entries 511 to 513.
            r.x[c] = gradients[h + c].x;
            r.y[c] = gradients[h + c].y;
            r.constant[c] = gradients[h + c].constant;
        }
        r.x[3] = r.y[3] = r.constant[3] = 0;
    }
    for (int i = 0; i < kLatticeSize; ++i) {
        // With folded below kTableSize, the largest offset is 511 * 48 = 24528, which fits 16
        // bits.
        recordOffsets[i] = static_cast<std::uint16_t>(folded[i] * sizeof(GradientRecord));
    }
}

template <class T>
typename ColorGrainField<T>::Columns ColorGrainField<T>::ColumnsOf(int left, int count) const {
    Columns c;
    c.count = count;
    c.octaves = octaves.count;
    c.columns.resize(static_cast<std::size_t>(count) * octaves.count);
    c.lines.resize(c.columns.size());
    T const inverse = inverseCellSize.x;
    T scale = 1;
    for (int k = 0; k < octaves.count; ++k) {
        T const offset = octaves.offsets[k].x;
        for (int i = 0; i < count; ++i) {
            // With left + i = 10, an inverse of 0.25, scale 2 and offset 0.25, ox is 5.25, so ix
            // is 5, fx 0.25 and the distance to the right line -0.75.
            T const ox = static_cast<T>(left + i) * inverse * scale + offset;
            int const ix = FloorToInt(ox);
            T const fx = ox - static_cast<T>(ix);
            T const sx = CubicFade(fx);
            std::size_t const at = static_cast<std::size_t>(i) * octaves.count + k;
            c.columns[at] = {fx, ox - static_cast<T>(ix + 1), 1 - sx, sx};
            // The mask wraps negative positions as well: ix = -1 becomes 8191 and its right
            // neighbour 0.
            c.lines[at] = {static_cast<std::uint16_t>(permutation[ix & kLatticeMask]),
                           static_cast<std::uint16_t>(permutation[(ix + 1) & kLatticeMask])};
        }
        scale = scale + scale;
    }
    return c;
}

// One pixel at a time, its three channels in the lanes of a vector: the
// gradient records load whole, with no gathering.
template <class T>
void ColorGrainField<T>::SampleRow(Columns const& columns, int y, T* hue, T* saturation,
                                   T* brightness) const {
    struct RowOctave {
        __m128 fy, gy, fade, weight;
        int y0, y1;
    };
    RowOctave rows[OctaveWeights::kMaxOctaves];
    int const n = octaves.count;
    T const rowY = static_cast<T>(y) * inverseCellSize.y;
    T scale = 1;
    for (int k = 0; k < n; ++k) {
        T const oy = rowY * scale + octaves.offsets[k].y;
        int const iy = FloorToInt(oy);
        T const fy = oy - static_cast<T>(iy);
        T const sy = CubicFade(fy);
        // The fade lanes follow the corner order, upper line first, to line up with the column
        // weights they multiply.
        rows[k] = {_mm_set1_ps(fy),
                   _mm_set1_ps(oy - static_cast<T>(iy + 1)),
                   _mm_setr_ps(1 - sy, 1 - sy, sy, sy),
                   _mm_set1_ps(octaves.weights[k]),
                   iy & kLatticeMask,
                   (iy + 1) & kLatticeMask};
        scale = scale + scale;
    }
    char const* const table = reinterpret_cast<char const*>(records);
    std::uint16_t const* const offsets = recordOffsets;
    __m128 const high = _mm_set1_ps(amplitude);
    __m128 const low = _mm_set1_ps(-amplitude);
    auto pixel = [&](int i) {
        auto const* column = columns.ColumnsAt(i);
        auto const* lines = columns.LinesAt(i);
        __m128 sum = _mm_setzero_ps();
        for (int k = 0; k < n; ++k) {
            RowOctave const& r = rows[k];
            // Lanes 2 and 3 are the weights 1 - sx and sx. With sx = 0.25 and sy = 0.5, w below is
            // (0.375, 0.125, 0.375, 0.125).
            __m128 const c = _mm_load_ps(&column[k].fx);
            __m128 const fx = Broadcast<0>(c);
            __m128 const gx = Broadcast<1>(c);
            // (w00, w10, w01, w11)
            __m128 const w = _mm_mul_ps(_mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 2, 3, 2)), r.fade);
            int const a = lines[k].left;
            int const b = lines[k].right;
            __m128 noise = _mm_mul_ps(Corner(table + offsets[r.y0 ^ a], fx, r.fy), Broadcast<0>(w));
            noise = _mm_add_ps(
                noise, _mm_mul_ps(Corner(table + offsets[r.y0 ^ b], gx, r.fy), Broadcast<1>(w)));
            noise = _mm_add_ps(
                noise, _mm_mul_ps(Corner(table + offsets[r.y1 ^ a], fx, r.gy), Broadcast<2>(w)));
            noise = _mm_add_ps(
                noise, _mm_mul_ps(Corner(table + offsets[r.y1 ^ b], gx, r.gy), Broadcast<3>(w)));
            sum = _mm_add_ps(sum, _mm_mul_ps(r.weight, noise));
        }
        // ClampToAmplitude: max and min return their second operand for NaN.
        return _mm_min_ps(high, _mm_max_ps(low, sum));
    };
    int const count = columns.Count();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // After the transpose p0, p1 and p2 each hold one channel of four pixels; p3 holds the
        // unused fourth lanes and is dropped.
        __m128 p0 = pixel(i), p1 = pixel(i + 1), p2 = pixel(i + 2), p3 = pixel(i + 3);
        _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
        _mm_storeu_ps(hue + i, p0);
        _mm_storeu_ps(saturation + i, p1);
        _mm_storeu_ps(brightness + i, p2);
    }
    // The last pixels go through a buffer so that nothing is stored past count: 10 pixels take two
    // vector rounds and two single ones.
    for (; i < count; ++i) {
        alignas(16) float v[4];
        _mm_store_ps(v, pixel(i));
        hue[i] = v[0];
        saturation[i] = v[1];
        brightness[i] = v[2];
    }
}

template class ColorGrainField<float>;
