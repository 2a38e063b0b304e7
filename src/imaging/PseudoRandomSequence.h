#pragma once

#include <cstdint>

#include "imaging/Vector2.h"

// The one random generator of the system: the Park-Miller minimal standard
// (16807 times the state, modulo 2^31 - 1, by Schrage's method). Looks are
// reproducible because every draw gives the same bits for the same seed, on
// every machine: the arithmetic below must not be changed, only added to.
//
// A copy continues the same sequence independently. Not for concurrent use.
class PseudoRandomSequence {
public:
    // Seeds that differ by a multiple of 2147483646 give the same sequence.
    explicit PseudoRandomSequence(std::int32_t seed);
    // Seeded from the clock (whole seconds).
    PseudoRandomSequence();

    // Re-seeding keeps a cached Gaussian value for the next Random_Gaussian().
    void Seed(std::int32_t seed);
    void SeedFromTime();

    // 1..2147483646.
    std::int32_t Random();
    // 0..n-1 for n > 0.
    std::int32_t Random(std::int32_t n);
    // a..b-1 for b > a.
    std::int32_t Random(std::int32_t a, std::int32_t b);

    // (0, 1]: the states nearest 2^31 round up to exactly 1.
    float Random_Float();
    float Random_Float(float x);
    float Random_Float(float a, float b);
    // (0, 1), never 0 or 1.
    double Random_Double();
    double Random_Double(double x);
    double Random_Double(double a, double b);
    // True with probability p.
    bool Probability(double p);

    // Two steps; the first goes to y, the second to x.
    Vector2<int> RandomIntVector2(Vector2<int> v);
    Vector2<float> RandomFloatVector2(Vector2<float> v);
    Vector2<double> RandomDoubleVector2(Vector2<double> v);

    // Standard normal values, made in pairs (Marsaglia's polar method); the
    // second of a pair is returned by the next call without a step.
    double Random_Gaussian();
    double Random_Gaussian(double mean, double sigma);

    std::int32_t State() const { return state; }

private:
    std::int32_t state = 1;
    bool haveSpare = false;
    double spare = 0;

    std::int32_t Step();
    static float Unit(std::int32_t s);
    static double UnitDouble(std::int32_t s);
};
