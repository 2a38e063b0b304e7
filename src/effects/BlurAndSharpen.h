#pragma once

#include "effects/FilmOperation.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"

// What the focus stage of the film looks reads from the parameters, once for
// a render: halation (a glow from the brightest parts), the film blur
// (optionally confined to the frame's edges by a lens falloff) and unsharp
// sharpening. Every width comes from the whole render's rectangles, so every
// image of a render is treated alike. color false is the gray form: halation
// treats the first channel only and sharpening never works on brightness
// alone.
struct FocusValues {
    FocusValues(FilterParameters const& parameters, OperationFrame const& frame, bool color);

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

    bool Focuses() const { return glows || blurs; }

    bool color;
    bool glows;
    bool blurs;
    bool sharpens;
    // Sharpening with a radius of at most 0.001 gives nothing to the image.
    bool sharpensVisibly;
    // How far the stage's blurs together carry a change (GaussianBlurReach:
    // beyond it, a cut moves a float result only by the rounding of the
    // blurs' sums), and never less than four of its widths at full
    // resolution; and sharpening's part of it.
    int reach;
    int sharpenReach;
    Focus focus;
    float sharpenAmount = 0.0f;
    float sharpenThreshold = 0.0f;
    bool brightnessOnly = false;
    double sharpenRadius = 0.0;
};

// The focus stage's first step: halation, then the film blur, each channel
// alone. Its one part of progress weighs 1 where the glow or the film blur
// runs. An image with alpha is blurred premultiplied, and left so where
// sharpening follows.
class GlowAndBlurOperation : public FilmOperation {
public:
    GlowAndBlurOperation(FilterParameters const& parameters, OperationFrame const& frame,
                         bool color);

    void Apply(Image<float>& image, OperationRun const& run) const override;
    void ApplyChannel(Image<float>& plane, OperationRun const& run) const override;
    bool Acts(PixelOrganization const&) const override { return values.Focuses(); }
    bool ReadsNeighbours() const override { return values.Focuses(); }
    IntRect Reads(IntRect const& region) const override { return region.Expanded(Reach()); }
    // The stage's reach but sharpening's, which reads around what this
    // step gives.
    int Reach() const override { return values.reach - values.sharpenReach; }
    // A channel's scratch; a blur narrow enough for the direct kernel adds
    // its own scratch of the same, two pixels wider.
    Memory WorkingMemory(PixelOrganization const& layout) const override;
    bool WorksByChannel() const override { return true; }
    // Without alpha, where its blurs are recursive: one scratch plane.
    bool WorksStored(PixelOrganization const& layout) const override;
    int StoredScratchPlanes(PixelOrganization const&) const override { return 1; }
    std::size_t StoredBytes(IntRect const& image, PixelOrganization const& layout,
                            StoreBands const& bands, int threads) const override;
    void ApplyStored(PlaneStore& store, PixelOrganization const& layout, int scratch,
                     StoreBands const& bands, OperationRun const& run) const override;

private:
    FocusValues values;
};

// The focus stage's second step: unsharp sharpening, which mixes the
// channels where it works on brightness. Its one part of progress weighs 1
// where it changes anything. It makes an image with alpha straight again.
class SharpenOperation : public FilmOperation {
public:
    SharpenOperation(FilterParameters const& parameters, OperationFrame const& frame, bool color);

    void Apply(Image<float>& image, OperationRun const& run) const override;
    // Only where it changes nothing.
    void ApplyChannel(Image<float>&, OperationRun const&) const override {}
    bool Acts(PixelOrganization const&) const override { return values.sharpens; }
    bool ReadsNeighbours() const override { return values.sharpens; }
    IntRect Reads(IntRect const& region) const override { return region.Expanded(Reach()); }
    int Reach() const override { return values.sharpenReach; }
    // A copy of every channel, or of its bands where the image is tall; the
    // direct kernel one more, two pixels wider.
    Memory WorkingMemory(PixelOrganization const& layout) const override;
    bool WorksByChannel() const override { return !values.sharpensVisibly; }
    // Without alpha: a scratch plane a sample.
    bool WorksStored(PixelOrganization const& layout) const override;
    int StoredScratchPlanes(PixelOrganization const& layout) const override;
    std::size_t StoredBytes(IntRect const& image, PixelOrganization const& layout,
                            StoreBands const& bands, int threads) const override;
    void ApplyStored(PlaneStore& store, PixelOrganization const& layout, int scratch,
                     StoreBands const& bands, OperationRun const& run) const override;

private:
    FocusValues values;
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
