#pragma once

#include "effects/FilmOperation.h"
#include "framework/FilterParameters.h"

// The picture scaled by IMrs about the layer's centre, opaque black around
// it. It reads the working image as the steps before it left it and writes
// the run's block within it; the other pixels keep theirs.
class ResizeOperation : public FilmOperation {
public:
    // `channelsApart`: the images it gets have no alpha, so that the scaler,
    // which filters every sample alone, may scale a channel's plane by itself.
    ResizeOperation(FilterParameters const& parameters, IntRect const& scaledLayer,
                    bool channelsApart = false);

    void Apply(Image<float>& image, OperationRun const& run) const override;
    // At its own size the layer only has its samples brought into 0..1,
    // pixel by pixel.
    bool Acts() const override { return true; }
    bool ReadsNeighbours() const override { return !keepsSize; }
    Clamps Clamping() const override { return keepsSize ? Clamps::kEverySample : Clamps::kNothing; }
    bool Resizes() const override { return true; }
    bool WorksByChannel() const override { return channelsApart; }
    void ApplyChannel(Image<float>& plane, OperationRun const& run) const override {
        Apply(plane, run);
    }
    // The source pixels it reads for the pixels of `region` (empty when it
    // reads none).
    IntRect Source(IntRect const& region) const override;

    // IMrs scales the layer to its own size.
    static bool KeepsSize(double factor, IntRect const& scaledLayer);

private:
    double factor;
    IntRect layer;
    bool keepsSize;
    bool channelsApart;
};
