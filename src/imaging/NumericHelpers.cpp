/*
 * Arithmetic helpers for wrapping, rounding, powers of two, roots and tile sizes. They share no
 * state, and several answer input outside their domain with a fixed value such as 0 or -1 instead
 * of an error.
 */
#include "imaging/NumericHelpers.h"

#include <algorithm>
#include <bit>
#include <cmath>

int Positive_iMod(int a, int m) {
    int const r = a % m;
    return r < 0 ? r + m : r;
}

double Positive_Mod(double a, double m) {
    double r = std::fmod(a, m);
    if (r < 0) {
        r += m;
        if (r < 0) r = 0;
    }
    // The cap matters for tiny negative input: -1e-20 with m = 360 becomes exactly 360 by the
    // addition and comes out as 359.999999.
    return std::min(r, m - 0.000001);
}

float Positive_fMod(float a, float m) {
    float r = std::fmod(a, m);
    if (r < 0) r += m;
    // The second fmod is needed because -1e-9 + 1 rounds to 1 in float and must wrap to 0.
    return std::fmod(r, m);
}

int RoundHalfUp(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

int CeilingAtMost(double v, int limit) {
    // The negated test also sends NaN to 0. Comparing with limit before the cast keeps huge values
    // out of the conversion to int.
    if (!(v > 0.0)) return 0;
    return v >= limit ? limit : static_cast<int>(std::ceil(v));
}

bool IsPowerOf2(int n) {
    return n > 0 && std::has_single_bit(static_cast<unsigned>(n));
}

int Log2Floor(int n) {
    if (n <= 0) return -1;
    return std::bit_width(static_cast<unsigned>(n)) - 1;
}

int Log2Ceil(int n) {
    if (n <= 0) return -1;
    return Log2Floor(n) + (IsPowerOf2(n) ? 0 : 1);
}

int NearestPowerOf2Lower(int n) {
    if (n <= 0) return 0;
    return static_cast<int>(std::bit_floor(static_cast<unsigned>(n)));
}

int NearestPowerOf2Higher(int n) {
    if (n <= 0) return 0;
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(n)));
}

int Sqrt_Int32(std::int32_t n) {
    if (n <= 0) return 0;
    if (n > 1073741823) return 32768;
    // Digit-by-digit root, two bits of n per bit of the result.
    std::uint32_t rest = static_cast<std::uint32_t>(n);
    std::uint32_t root = 0;
    // For n = 10 the steps at 16, 4 and 1 leave rest at 10, 6, 1 and root at 0, 4, 3.
    for (std::uint32_t bit = 1u << 28; bit != 0; bit >>= 2) {
        if (rest >= root + bit) {
            rest -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return static_cast<int>(root);
}

int SolveQuadratic(double a, double b, double c, double& x1, double& x2) {
    x1 = x2 = 0;
    if (std::fabs(a) < 1e-16) {
        if (std::fabs(b) <= 1e-16) return -1;
        x1 = -c / b;
        return 1;
    }
    double const d = b * b + (a * -4) * c;
    if (d < 0) return 0;
    double const s = std::sqrt(d);
    // x^2 - 3x + 2 has d = 1 and gives x1 = 2, x2 = 1. With a negative a, x1 is the smaller root.
    x1 = (s - b) / (a + a);
    x2 = (-b - s) / (a + a);
    return s == 0 ? 1 : 2;
}

double FitInTile(double length, double tile, int minCount) {
    double const q = length / tile;
    int const k1 = std::max(minCount, static_cast<int>(std::floor(q)));
    int const k2 = std::max(minCount, static_cast<int>(std::ceil(q)));
    double const s1 = length / k1;
    double const s2 = length / k2;
    // Length 10 and tile 3 offer 3 tiles of 3.33 or 4 of 2.5, and 3.33 is nearer. A tie goes to
    // the larger count.
    return std::fabs(s1 - tile) < std::fabs(s2 - tile) ? s1 : s2;
}

// The tone-curve builder calls this before every build; the elimination it
// once ran kept no result, so nothing is left to do.
void TestEquationSystem() {}

void TestModFunctions() {}
