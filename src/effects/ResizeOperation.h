#pragma once

#include <vector>

#include "effects/FilmOperation.h"
#include "framework/FilterParameters.h"

// The picture scaled by IMrs about the layer's centre, opaque black around
// it. It reads the working image as the steps before it left it and writes
// the run's block within it; the other pixels keep theirs. Where it scales,
// its one part of progress weighs 1 and moves band by band.
class ResizeOperation : public FilmOperation {
public:
    ResizeOperation(FilterParameters const& parameters, IntRect const& scaledLayer);

    void Apply(Image<float>& image, OperationRun const& run) const override;
    // At its own size the layer only has its samples brought into 0..1,
    // pixel by pixel.
    bool Acts(PixelOrganization const&) const override { return true; }
    bool ReadsNeighbours() const override { return !keepsSize; }
    // Where its eight-tap kernel samples the picture for the pixels of
    // `region` (empty where they show none of it).
    IntRect Reads(IntRect const& region) const override;
    // Shrinking takes sources up to (1/factor − 1) × the layer's longer side
    // farther out; enlarging up to (1 − 1/factor) × half of it nearer the
    // centre. A factor of 0 or less leaves no picture to sample.
    int Reach() const override;
    // It scales the pixels it writes apart before it writes them.
    Memory WorkingMemory(PixelOrganization const& layout) const override {
        return {.regionPlanes = keepsSize ? 0 : layout.totalChannels};
    }
    Clamps Clamping() const override { return keepsSize ? Clamps::kEverySample : Clamps::kNothing; }
    bool Resizes() const override { return true; }
    // The scaler filters every sample alone: without alpha a channel's
    // plane is scaled by itself.
    bool WorksByChannel() const override { return true; }
    void ApplyChannel(Image<float>& plane, OperationRun const& run) const override {
        Apply(plane, run);
    }
    // What it writes depends on the pixels it reads alone.
    bool WritesApart() const override { return true; }
    void ApplyInto(Image<float> const& image, Image<float>& rows,
                   OperationRun const& run) const override;

private:
    // rows (within image's bounds) as the picture scaled from image, opaque
    // black where it shows none of it.
    void Scale(Image<float> const& image, Image<float>& rows) const;

    double factor;
    IntRect layer;
    bool keepsSize;
    // The layer scaled by the factor, and the sinc kernel's weights for that
    // scale, made once: the picture is scaled a few rows at a time.
    IntRect resized;
    std::vector<float> kernel;
};
