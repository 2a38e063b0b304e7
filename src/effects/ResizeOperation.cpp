#include "effects/ResizeOperation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/ParameterKey.h"
#include "imaging/BandsProgress.h"
#include "imaging/NumericHelpers.h"
#include "imaging/ParallelFor.h"
#include "imaging/ScaleImage.h"

namespace {

// Beyond a thousandfold enlargement one source pixel covers any frame; a
// larger stored factor would only overflow the scaled rectangles.
constexpr double kLargestFactor = 1000.0;

void CopyRect(Image<float> const& from, Vector2<int> const& offset, Image<float>& to,
              IntRect const& rect) {
    std::size_t const rowBytes =
        static_cast<std::size_t>(rect.Width()) * to.pixelStep * sizeof(float);
    for (int y = rect.top; y < rect.bottom; ++y) {
        std::memcpy(to.At(rect.left, y), from.At(rect.left - offset.x, y - offset.y), rowBytes);
    }
}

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
    // Scaling the picture is most of the work of a look that resizes.
    DeclareProgress({factor > 0.0 && !keepsSize ? 1.0 : 0.0});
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
    IntRect const scaledLayer = layer.ScaledWithRounding(std::min(factor, kLargestFactor));
    IntRect const& bounds = image.Bounds();
    // The source is what the working image holds: taps beyond it are
    // reflected at its edges, which only reaches pixels of the margin.
    IntRect const sourceRect = bounds.Intersection(layer);
    if (sourceRect.IsEmpty()) return FillOpaqueBlack(target);
    double const k = std::min(factor, kLargestFactor);
    Image<float> const source(image, sourceRect);
    Vector2<int> const offset((layer.Width() - scaledLayer.Width()) / 2,
                              (layer.Height() - scaledLayer.Height()) / 2);
    IntRect const copied =
        bounds.ScaledWithRounding(k).OffsetEx(offset).Intersection(bounds).Intersection(area);
    if (scaledLayer.IsEmpty() || copied.IsEmpty()) return FillOpaqueBlack(target);
    // Only the part that is copied back is scaled, band by band, from the
    // source as it stands; it is written back once every band is scaled.
    Image<float> scaled(image.organization, copied.OffsetEx(Vector2<int>(-offset.x, -offset.y)));
    ProgressRange range = run.Progress(*this, 0);
    BandsProgress bands(&range, 0.0, 1.0, scaled.Bounds().Height());
    ForEachRowBand(scaled.Bounds(), run.threads, [&](IntRect const& band) {
        run.abort.TestThrow();
        Image<float> part(scaled, band);
        ZkImageUtils::ScaleImage<float>(part, source, layer, scaledLayer,
                                        ZkImageUtils::kInterpolateSinc);
        bands.Done(band.Height());
    });
    FillOpaqueBlack(target);
    CopyRect(scaled, offset, image, copied);
}
