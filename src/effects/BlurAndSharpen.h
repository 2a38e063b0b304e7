#pragma once

#include "effects/FilmOperation.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"

// Whether BlurAndSharpen changes anything with these parameters: a glow, a
// blur or sharpening is on.
bool BlurAndSharpenActs(FilterParameters const& parameters);

// Whether BlurAndSharpen on an image of this layout is its work on each of
// its channels apart: it does not sharpen (which mixes channels), and there
// is no alpha to weigh the colours by.
bool BlurAndSharpenWorksByChannel(FilterParameters const& parameters,
                                  PixelOrganization const& layout);

// The focus stage of a render, its widths and strengths read once: the
// operation BlurAndSharpen applies. Its progress has two parts, the glow and
// blur first, sharpening second.
class BlurAndSharpenOperation : public FilmOperation {
public:
    BlurAndSharpenOperation(FilterParameters const& parameters, OperationFrame const& frame,
                            bool color);

    void Apply(Image<float>& image, OperationRun const& run) const override;
    void ApplyChannel(Image<float>& plane, OperationRun const& run) const override;
    bool Acts() const override { return glows || blurs || sharpens; }
    bool ReadsNeighbours() const override { return true; }
    int Reach() const override { return reach; }
    bool WorksByChannel() const override { return byChannel; }

    // How halation and the film blur move a sample towards its blurred value.
    struct Focus {
        bool glows = false;
        float glowThreshold = 0.0f;
        float glowStrength = 0.0f;
        double glowSigma = 0.0;
        bool blurs = false;
        double blurSigma = 0.0;
        float blurOpacity = 0.0f;
        int lens = 0;
        IntRect layer;
    };

private:
    bool color;
    bool glows;
    bool blurs;
    bool sharpens;
    // Sharpening with a radius of at most 0.001 gives nothing to the image.
    bool sharpensVisibly;
    bool byChannel;
    int reach;
    Focus focus;
    float sharpenAmount = 0.0f;
    float sharpenThreshold = 0.0f;
    bool brightnessOnly = false;
    double sharpenRadius = 0.0;
};

// Widths in full-resolution pixels of the document rect, 0 when the effect is off.
namespace FilmFocus {
// The unsharp mask's blur width (CFsr); the effect floors it after scaling.
float SharpenRadius(FilterParameters const& parameters, IntRect const& document);
// The glow's blur width (IRhg), at least 1.
float HalationRadius(FilterParameters const& parameters, IntRect const& document);
// How far a Gaussian blur of this render-pixel sigma carries a change, to
// the last bit of its float result.
int BlurReach(double sigma);
// The focus stage's reach at render resolution: the sum of its blurs' reaches.
int Reach(FilterParameters const& parameters, IntRect const& document, double downscale);
}  // namespace FilmFocus
