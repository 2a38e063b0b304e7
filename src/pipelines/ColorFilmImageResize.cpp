#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/ParameterKey.h"
#include "imaging/ScaleImage.h"
#include "pipelines/ColorFilmMainRenderStageTask.h"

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

}  // namespace

template <class T>
void ColorFilmMainRenderStageTask<T>::ImageResize(RenderParameters<T>* params,
                                                  Image<float>& image) {
    double const factor = params->parameters->template GetParameter<double>("IMrs"_key);
    if (!(factor > 0.0)) return FillOpaqueBlack(image);
    IntRect const& layer = params->scaledLayerRect;
    IntRect const scaledLayer = layer.ScaledWithRounding(std::min(factor, kLargestFactor));
    // A factor that keeps the layer's size samples at whole pixels.
    if (scaledLayer == layer) return ClampAll(image);
    IntRect const& bounds = image.Bounds();
    // The source is what the working image holds: taps beyond it are
    // reflected at its edges, which only reaches pixels of the margin.
    IntRect const sourceRect = bounds.Intersection(layer);
    if (sourceRect.IsEmpty()) return FillOpaqueBlack(image);
    double const k = std::min(factor, kLargestFactor);
    Image<float> source(image.organization, sourceRect);
    CopyRect(image, Vector2<int>(0, 0), source, sourceRect);
    FillOpaqueBlack(image);
    if (scaledLayer.IsEmpty()) return;
    Vector2<int> const offset((layer.Width() - scaledLayer.Width()) / 2,
                              (layer.Height() - scaledLayer.Height()) / 2);
    IntRect const copied = bounds.ScaledWithRounding(k).OffsetEx(offset).Intersection(bounds);
    if (copied.IsEmpty()) return;
    // Only the part that is copied back is scaled.
    Image<float> scaled(image.organization, copied.OffsetEx(Vector2<int>(-offset.x, -offset.y)));
    ZkImageUtils::ScaleImage<float>(scaled, source, layer, scaledLayer,
                                    ZkImageUtils::kInterpolateSinc);
    CopyRect(scaled, offset, image, copied);
}

template void ColorFilmMainRenderStageTask<unsigned char>::ImageResize(
    RenderParameters<unsigned char>*, Image<float>&);
template void ColorFilmMainRenderStageTask<unsigned short>::ImageResize(
    RenderParameters<unsigned short>*, Image<float>&);
template void ColorFilmMainRenderStageTask<float>::ImageResize(RenderParameters<float>*,
                                                               Image<float>&);
