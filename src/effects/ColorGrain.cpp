/*
 * Grains an image one row at a time: noise is sampled into three planes, the colours are copied
 * into three more, GrainRow works on them, and the colours are copied back. The constructor builds
 * the noise field once, and Apply only reads it.
 */
#include "effects/ColorGrain.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/ColorGrainField.h"
#include "effects/ColorGrainPixels.h"
#include "effects/FieldLattice.h"

ColorGrainOperation::ColorGrainOperation(FilterParameters const& parameters,
                                         OperationFrame const& frame)
    : settings(ColorGrainSettings::From(parameters, frame.documentRect, frame.downscale)) {
    DeclareProgress({1.0});
    // Leaves field null, which is how Acts knows that there is nothing to do.
    if (settings.IsOff()) return;
    field = std::make_unique<ColorGrainField<float>>(
        Vector2<float>(settings.cellSize, settings.cellSize), 1.0f, OffsetSeed(frame.seed, 31),
        0.5f, 1.0f, 0);
    hueKey = static_cast<std::uint32_t>(OffsetSeed(frame.seed, 101));
}

void ColorGrainOperation::Apply(Image<float>& image, OperationRun const& run) const {
    PixelOrganization const& layout = image.organization;
    IntRect const& b = image.Bounds();
    if (!Acts(layout) || b.IsEmpty()) return;
    ProgressRange progress = run.Progress(*this, 0);
    int const width = b.Width();
    // Six planes of the row: the noise, then the colour; whole vectors, the
    // lanes past the row's end left at 0.
    int const padded = (width + 7) & ~7;
    // Each plane is rounded up to a multiple of 8, so a width of 13 takes 16 floats.
    std::vector<float> planes(static_cast<std::size_t>(padded) * 6, 0.0f);
    float* plane[6];
    for (int c = 0; c < 6; ++c) plane[c] = planes.data() + static_cast<std::size_t>(c) * padded;
    // The colour planes 3 to 5 come before the noise planes 0 to 2 in this initializer.
    ColorGrainRow row{plane[3], plane[4], plane[5], plane[0], plane[1], plane[2], padded, b.left};
    int const red = layout.ColorIndex(0);
    std::size_t const step = image.pixelStep;
    auto const columns = field->ColumnsOf(b.left, width);
    for (int y = b.top; y < b.bottom; ++y) {
        run.abort.TestThrow();
        progress.Update(static_cast<double>(y - b.top) / (b.bottom - b.top));
        field->SampleRow(columns, y, plane[0], plane[1], plane[2]);
        float* const pixels = image.At(b.left, y) + red;
        for (int i = 0; i < width; ++i) {
            for (int c = 0; c < 3; ++c) plane[3 + c][i] = pixels[i * step + c];
        }
        // Depends on the absolute row and the seed's key, so it must be renewed for each row
        // before GrainRow.
        row.rowHash = ColourlessRowHash(y, hueKey);
        GrainRow(settings, row);
        // Only width samples go back; the padding never reaches the image.
        for (int i = 0; i < width; ++i) {
            for (int c = 0; c < 3; ++c) pixels[i * step + c] = plane[3 + c][i];
        }
    }
}
