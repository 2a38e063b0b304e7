#include "imaging/PseudoRandomSequence.h"

#include <cmath>
#include <ctime>

#include "imaging/NumericHelpers.h"

namespace {

constexpr std::int32_t kMultiplier = 16807;
constexpr std::int32_t kModulus = 2147483647;  // 2^31 - 1
constexpr std::int32_t kQuotient = 127773;     // kModulus / kMultiplier
constexpr std::int32_t kRemainder = 2836;      // kModulus % kMultiplier
constexpr std::int32_t kSeedModulus = 2147483646;
constexpr float kFloatScale = 1.0f / 2147483648.0f;  // 2^-31
constexpr double kDoubleDivisor = 2147483647.0;

// The clock as the 32-bit value the generator seeds from.
std::int32_t Now() {
    return static_cast<std::int32_t>(std::time(nullptr));
}

}  // namespace

PseudoRandomSequence::PseudoRandomSequence(std::int32_t seed) {
    Seed(seed);
}

PseudoRandomSequence::PseudoRandomSequence() {
    SeedFromTime();
}

void PseudoRandomSequence::Seed(std::int32_t seed) {
    state = Positive_iMod(seed, kSeedModulus) + 1;
    Step();
}

void PseudoRandomSequence::SeedFromTime() {
    Seed(Now());
}

// Schrage's method: 16807 * state mod (2^31 - 1) without overflowing 32 bits.
std::int32_t PseudoRandomSequence::Step() {
    std::int32_t const hi = state / kQuotient;
    std::int32_t const lo = state - hi * kQuotient;
    state = kMultiplier * lo - kRemainder * hi;
    if (state <= 0) state += kModulus;
    return state;
}

float PseudoRandomSequence::Unit(std::int32_t s) {
    return static_cast<float>(s) * kFloatScale;
}

double PseudoRandomSequence::UnitDouble(std::int32_t s) {
    return s / kDoubleDivisor;
}

std::int32_t PseudoRandomSequence::Random() {
    return Step();
}

std::int32_t PseudoRandomSequence::Random(std::int32_t n) {
    return Step() % n;
}

std::int32_t PseudoRandomSequence::Random(std::int32_t a, std::int32_t b) {
    // The span and the sum wrap as 32-bit integers do, so that extreme bounds
    // give the historical values instead of undefined behaviour.
    auto const span =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a));
    std::int32_t const offset = Step() % span;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) +
                                     static_cast<std::uint32_t>(offset));
}

float PseudoRandomSequence::Random_Float() {
    return Unit(Step());
}

float PseudoRandomSequence::Random_Float(float x) {
    return Unit(Step()) * x;
}

float PseudoRandomSequence::Random_Float(float a, float b) {
    float const span = b - a;
    float const scaled = Unit(Step()) * span;
    return scaled + a;
}

double PseudoRandomSequence::Random_Double() {
    return UnitDouble(Step());
}

double PseudoRandomSequence::Random_Double(double x) {
    return UnitDouble(Step()) * x;
}

double PseudoRandomSequence::Random_Double(double a, double b) {
    return UnitDouble(Step()) * (b - a) + a;
}

bool PseudoRandomSequence::Probability(double p) {
    return p > UnitDouble(Step());
}

Vector2<int> PseudoRandomSequence::RandomIntVector2(Vector2<int> v) {
    std::int32_t const first = Step();
    std::int32_t const second = Step();
    return {second % v.x, first % v.y};
}

Vector2<float> PseudoRandomSequence::RandomFloatVector2(Vector2<float> v) {
    std::int32_t const first = Step();
    std::int32_t const second = Step();
    return {v.x * Unit(second), Unit(first) * v.y};
}

Vector2<double> PseudoRandomSequence::RandomDoubleVector2(Vector2<double> v) {
    std::int32_t const first = Step();
    std::int32_t const second = Step();
    return {v.x * second / kDoubleDivisor, first / kDoubleDivisor * v.y};
}

double PseudoRandomSequence::Random_Gaussian() {
    if (haveSpare) {
        haveSpare = false;
        return spare;
    }
    double u, v, w;
    do {
        double const x = UnitDouble(Step());
        u = x + x - 1;
        double const y = UnitDouble(Step());
        v = y + y - 1;
        w = u * u + v * v;
    } while (w >= 1 || w == 0);
    double const f = std::sqrt(std::log(w) * -2 / w);
    spare = f * v;
    haveSpare = true;
    return u * f;
}

double PseudoRandomSequence::Random_Gaussian(double mean, double sigma) {
    return Random_Gaussian() * sigma + mean;
}
