#pragma once

#include "effects/FilmOperation.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"

// The focus stage of the film looks on a float working image, its widths
// and strengths read once for a render: halation (a glow from the brightest
// parts), the film blur (optionally confined to the frame's edges by a lens
// falloff) and unsharp sharpening, in that order. Every width comes from the
// whole render's rectangles, so every image of a render is treated alike.
// color false is the gray form: halation treats the first channel only and
// sharpening never works on brightness alone. Its progress has two parts,
// the glow and blur first, sharpening second: each weighs 1 where the glow
// or the film blur runs, or sharpening changes anything, else nothing.
class BlurAndSharpenOperation : public FilmOperation {
public:
    BlurAndSharpenOperation(FilterParameters const& parameters, OperationFrame const& frame,
                            bool color);

    void Apply(Image<float>& image, OperationRun const& run) const override;
    void ApplyChannel(Image<float>& plane, OperationRun const& run) const override;
    // A glow, a blur or sharpening is on.
    bool Acts(PixelOrganization const&) const override { return On(); }
    bool ReadsNeighbours() const override { return On(); }
    IntRect Reads(IntRect const& region) const override { return region.Expanded(reach); }
    // How far its blurs carry a change (GaussianBlurReach: beyond it, a cut
    // moves a float result only by the rounding of the blurs' sums), and
    // never less than four of its widths at full resolution.
    int Reach() const override { return reach; }
    // A channel's scratch for the glow and the blur, a copy of every channel
    // for sharpening; a blur narrow enough for the direct kernel adds its own
    // scratch of the same, two pixels wider.
    Memory WorkingMemory(PixelOrganization const& layout) const override;
    // Sharpening mixes the channels; without it each channel is blurred
    // alone.
    bool WorksByChannel() const override { return !sharpensVisibly; }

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
    bool On() const { return glows || blurs || sharpens; }

    bool color;
    bool glows;
    bool blurs;
    bool sharpens;
    // Sharpening with a radius of at most 0.001 gives nothing to the image.
    bool sharpensVisibly;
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
// The focus stage's reach at render resolution: the sum of its blurs' reaches.
int Reach(FilterParameters const& parameters, IntRect const& document, double downscale);
// Four times the sum of its widths at full resolution, rounded up.
int FourWidths(FilterParameters const& parameters, IntRect const& document);
}  // namespace FilmFocus
