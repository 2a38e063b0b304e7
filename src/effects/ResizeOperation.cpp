#include "effects/ResizeOperation.h"

#include <algorithm>
#include <cmath>

#include "framework/ParameterKey.h"
#include "imaging/BandsProgress.h"
#include "imaging/NumericHelpers.h"
#include "imaging/ParallelFor.h"
#include "imaging/ScaleImage.h"
#include "imaging/ScaleKernelTables.h"

namespace {

// Beyond a thousandfold enlargement one source pixel covers any frame; a
// larger stored factor would only overflow the scaled rectangles.
constexpr double kLargestFactor = 1000.0;

void FillOpaqueBlack(Image<float>& image) {
    PixelOrganization const& layout = image.organization;
    IntRect const& b = image.Bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        float* p = image.At(b.left, y);
        for (int x = b.left; x < b.right; ++x, p += image.pixelStep) {
            std::fill_n(p, image.pixelStep, 0.0f);
            if (layout.hasAlpha) p[layout.AlphaIndex()] = 1.0f;
        }
    }
}

// What the sinc kernel gives at a factor of 1, where its centre tap carries
// all the weight: every value kept, clamped to 0..1 as the kernel stores it.
void ClampAll(Image<float>& image) {
    IntRect const& b = image.Bounds();
    int const samples = b.Width() * image.pixelStep;
    for (int y = b.top; y < b.bottom; ++y) {
        float* p = image.At(b.left, y);
        for (int i = 0; i < samples; ++i) p[i] = p[i] < 0.0f ? 0.0f : (p[i] > 1.0f ? 1.0f : p[i]);
    }
}

// IMrs scales the layer to its own size.
bool KeepsSize(double factor, IntRect const& layer) {
    return factor > 0.0 && layer.ScaledWithRounding(std::min(factor, kLargestFactor)) == layer;
}

}  // namespace

ResizeOperation::ResizeOperation(FilterParameters const& parameters, IntRect const& scaledLayer)
    : factor(parameters.GetParameter<double>("IMrs"_key)),
      layer(scaledLayer),
      keepsSize(KeepsSize(factor, scaledLayer)) {
    bool const scales = factor > 0.0 && !keepsSize;
    // Scaling the picture is most of the work of a look that resizes.
    DeclareProgress({scales ? 1.0 : 0.0});
    if (scales) {
        resized = layer.ScaledWithRounding(std::min(factor, kLargestFactor));
        kernel =
            ZkImageUtils::WindowedSincScaleTable(ZkImageUtils::ScaleWideningFactor(layer, resized));
    }
}

int ResizeOperation::Reach() const {
    int const longer = std::max(0, std::max(layer.Width(), layer.Height()));
    if (!(factor > 0.0)) return 0;
    if (factor > 1.0) return CeilingAtMost(longer * (1.0 - 1.0 / factor) / 2.0, longer);
    double const k = 1.0 / factor - 1.0;
    if (!(k > 1e-7)) return 0;
    return CeilingAtMost(longer * k, longer);
}

IntRect ResizeOperation::Reads(IntRect const& needed) const {
    if (!(factor > 0.0)) return {};
    if (keepsSize) return needed;
    IntRect const scaledLayer = layer.ScaledWithRounding(std::min(factor, kLargestFactor));
    Vector2<int> const offset((layer.Width() - scaledLayer.Width()) / 2,
                              (layer.Height() - scaledLayer.Height()) / 2);
    IntRect const shown =
        needed.OffsetEx(Vector2<int>(-offset.x, -offset.y)).Intersection(scaledLayer);
    if (shown.IsEmpty()) return {};
    // A picture pixel v samples the source around v × ratio with eight taps;
    // a few pixels more keep the taps' reflection at the edges out of reach.
    constexpr int kTapReach = 8;
    double const rx = static_cast<double>(layer.Width()) / scaledLayer.Width();
    double const ry = static_cast<double>(layer.Height()) / scaledLayer.Height();
    return IntRect(static_cast<int>(std::floor(shown.left * rx)) - kTapReach,
                   static_cast<int>(std::floor(shown.top * ry)) - kTapReach,
                   static_cast<int>(std::ceil(shown.right * rx)) + kTapReach,
                   static_cast<int>(std::ceil(shown.bottom * ry)) + kTapReach)
        .Intersection(layer);
}

void ResizeOperation::Apply(Image<float>& image, OperationRun const& run) const {
    IntRect const area = run.block.Intersection(image.Bounds());
    Image<float> target(image, area);
    if (!(factor > 0.0)) return FillOpaqueBlack(target);
    // A factor that keeps the layer's size samples at whole pixels.
    if (keepsSize) return ClampAll(target);
    // The pixels it writes are scaled apart, band by band, from the image as
    // it stands, and written back once every band is scaled.
    Image<float> scaled(image.organization, area);
    ProgressRange range = run.Progress(*this, 0);
    BandsProgress bands(&range, 0.0, 1.0, area.Height());
    ForEachRowBand(area, run.threads, [&](IntRect const& band) {
        run.abort.TestThrow();
        Image<float> part(scaled, band);
        Scale(image, part);
        bands.Done(band.Height());
    });
    target.buffer.CopyFrom(area, scaled.buffer);
}

void ResizeOperation::ApplyInto(Image<float> const& image, Image<float>& rows,
                                OperationRun const&) const {
    if (!(factor > 0.0)) return FillOpaqueBlack(rows);
    if (keepsSize) {
        rows.buffer.CopyFrom(rows.Bounds(), image.buffer);
        return ClampAll(rows);
    }
    Scale(image, rows);
}

void ResizeOperation::Scale(Image<float> const& image, Image<float>& rows) const {
    FillOpaqueBlack(rows);
    IntRect const& bounds = image.Bounds();
    // The source is what the image holds: taps beyond it are reflected at
    // its edges, which only reaches pixels of the margin.
    IntRect const sourceRect = bounds.Intersection(layer);
    Vector2<int> const offset((layer.Width() - resized.Width()) / 2,
                              (layer.Height() - resized.Height()) / 2);
    IntRect const copied = bounds.ScaledWithRounding(std::min(factor, kLargestFactor))
                               .OffsetEx(offset)
                               .Intersection(bounds)
                               .Intersection(rows.Bounds());
    if (sourceRect.IsEmpty() || resized.IsEmpty() || copied.IsEmpty()) return;
    Image<float> const source(image, sourceRect);
    // The scaler writes the picture's own coordinates.
    Image<float> picture(rows.organization,
                         ZkImageBuffer(rows.At(copied.left, copied.top), rows.buffer.rowBytes,
                                       copied.OffsetEx(Vector2<int>(-offset.x, -offset.y)),
                                       sizeof(float), rows.organization.totalChannels));
    // As ScaleImage with kInterpolateSinc scales it.
    ZkImageUtils::ScaleImage8tap<float>(picture, source, layer, resized, kernel);
}
