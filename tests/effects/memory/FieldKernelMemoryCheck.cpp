// The AVX2 field kernels alone under the memory checker, which follows every
// bit read from memory never set into what the kernels compute. The chunk
// arrays are set as the field sets them: positions and sums to whole vectors
// of eight, floors and slots only to the count. A kernel that reads an entry
// never set, even one whose lane it masks off afterwards, is reported.
//
// Built with clang's memory checker, which needs every function it runs
// built with it: no test library, only plain arrays and the C library.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "effects/FastFBMFieldAvx2.h"

namespace {

constexpr int kRoom = kFieldOctaveChunk + 8;
constexpr int kLattice = 4096;
constexpr int kGradients = 258;

int failures = 0;

void Expect(bool ok, char const* what, int count) {
    if (!ok) {
        std::fprintf(stderr, "%s, %d positions\n", what, count);
        ++failures;
    }
}

// Fresh heap arrays, so that the checker knows every entry as never set.
template <class T>
T* Unset() {
    return static_cast<T*>(std::malloc(kRoom * sizeof(T)));
}

// Keeps the unsettled among count positions and checks them against the
// rule, one by one.
void CheckKeepUnsettled(int count) {
    float* px = Unset<float>();
    float* py = Unset<float>();
    float* sum = Unset<float>();
    float* floor = Unset<float>();
    int* slot = Unset<int>();
    int const padded = (count + 7) / 8 * 8;
    float const reach = 0.05f;
    for (int i = 0; i < padded; ++i) {
        px[i] = static_cast<float>(i);
        py[i] = static_cast<float>(2 * i);
        sum[i] = 0.01f * static_cast<float>(i % 13);
    }
    for (int i = 0; i < count; ++i) {
        floor[i] = 0.1f;
        slot[i] = i;
    }
    int const kept = KeepUnsettledAvx2({px, py, sum, floor, slot}, count, reach);
    int expected = 0;
    for (int i = 0; i < count; ++i) {
        if (0.01f * static_cast<float>(i % 13) + reach < 0.1f) continue;
        Expect(slot[expected] == i && px[expected] == static_cast<float>(i), "kept out of order",
               count);
        ++expected;
    }
    Expect(kept == expected, "wrong number kept", count);
    std::free(px);
    std::free(py);
    std::free(sum);
    std::free(floor);
    std::free(slot);
}

// One octave over count positions (a multiple of eight) that cross many
// cells, so that the kernel lists and blends cells lane by lane.
void CheckAddOctave(int count, int* permutation, int* folded, float* gradients) {
    float* px = Unset<float>();
    float* py = Unset<float>();
    float* sum = Unset<float>();
    for (int i = 0; i < count; ++i) {
        px[i] = 0.37f * static_cast<float>(i) - 20.0f;
        py[i] = 0.11f * static_cast<float>(i % 17);
        sum[i] = 0.0f;
    }
    FieldOctave const octave{1.0f,         0.25f,       0.5f,   0.75f,    1.0f,
                             kLattice - 1, permutation, folded, gradients};
    FieldBounds const bounds = PositionBoundsAvx2(px, py, count);
    AddFieldOctaveAvx2(octave, bounds, px, py, count, sum);
    float total = 0.0f;
    for (int i = 0; i < count; ++i) total += sum[i];
    // Using the result makes the checker look at every bit of it.
    Expect(std::isfinite(total), "a sum is not finite", count);
    std::free(px);
    std::free(py);
    std::free(sum);
}

}  // namespace

int main() {
    if (!__builtin_cpu_supports("avx2")) {
        std::puts("no AVX2 on this processor: nothing to check");
        return 77;
    }
    for (int count = 1; count <= kFieldOctaveChunk; count += count < 24 ? 1 : 29) {
        CheckKeepUnsettled(count);
    }
    static int permutation[kLattice], folded[kLattice];
    static float gradients[kGradients];
    for (int i = 0; i < kLattice; ++i) {
        permutation[i] = (i * 1237) % kLattice;
        folded[i] = (i * 97) % 256;
    }
    for (int i = 0; i < kGradients; ++i) gradients[i] = 0.001f * static_cast<float>(i) - 0.1f;
    for (int count = 8; count <= kFieldOctaveChunk; count += 8) {
        CheckAddOctave(count, permutation, folded, gradients);
    }
    if (failures != 0) return 1;
    std::puts("the field kernels read only what was set");
    return 0;
}
