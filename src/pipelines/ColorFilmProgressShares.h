#pragma once

#include <array>

#include "framework/FilterParameters.h"

// How a Color Film or Velmo task's progress, 0 to 1, is divided among its
// effects: eight consecutive shares, each as wide as its weight; blur,
// sharpening and dust and scratches weigh 0 when they are off.
class ColorFilmProgressShares {
public:
    enum Share {
        kVignette,
        kFilmStrip,
        kTone,
        kColorFilter,
        kBlur,
        kSharpen,
        kGrain,
        kDustAndScratches,
        kShareCount
    };

    explicit ColorFilmProgressShares(FilterParameters const& parameters);

    double From(Share share) const { return bounds[share]; }
    double To(Share share) const { return bounds[share + 1]; }

private:
    std::array<double, kShareCount + 1> bounds{};
};
