#pragma once

#include <memory>

#include "effects/FBMField.h"
#include "effects/FilmOperation.h"
#include "framework/FilterParameters.h"

// The operations of the Black and White look that make, grain and tone its
// one-channel float gray image; its vignette, tone curve (GrayCurveOperation),
// blurs and clamp are those of the film looks.

// The gray of every pixel of a working image from the block's input: the
// channel mix (BWcm) with the colour contrast (IRco) darkening saturated
// blues and lightening yellows and greens, clamped to 0..1. A gray source
// passes as it is; alpha comes along.
template <class T>
class GrayConversionOperation : public DeclaredProgress {
public:
    explicit GrayConversionOperation(FilterParameters const& parameters);

    // The pixels of work that input covers.
    void Apply(Image<T> const& input, Image<float>& work, OperationRun const& run) const;

private:
    float red, green, blue;
    float contrast;
};

// Seeded fractal grain (CGst, CGsh, CGmi, CGhi, CGgo, BWpu), strongest in
// the tone band its strengths favour, on the gray of every pixel.
class GrayGrainOperation : public FilmOperation {
public:
    GrayGrainOperation(FilterParameters const& parameters, OperationFrame const& frame);
    ~GrayGrainOperation() override;

    void Apply(Image<float>& work, OperationRun const& run) const override;
    bool Acts(PixelOrganization const&) const override { return field != nullptr; }

    struct Tone;

private:
    std::unique_ptr<Tone const> tone;
    std::unique_ptr<FBMField<float> const> field;
};

struct InkToning;

// The gray toned by the two inks (BW1*, BW2*), blended into the tile at the
// output intensity: the look's last step, written into the tile. Tile pixels
// outside work keep their values; tiles of fewer than three colours take the
// gray as it is.
template <class T>
class InkToningOperation : public DeclaredProgress {
public:
    // k is the output intensity.
    InkToningOperation(FilterParameters const& parameters, float k);

    void Apply(Image<float> const& work, Image<T>& tile, OperationRun const& run) const;

private:
    float k;
    std::shared_ptr<InkToning const> inks;
};

extern template class GrayConversionOperation<unsigned char>;
extern template class GrayConversionOperation<unsigned short>;
extern template class GrayConversionOperation<float>;
extern template class InkToningOperation<unsigned char>;
extern template class InkToningOperation<unsigned short>;
extern template class InkToningOperation<float>;
