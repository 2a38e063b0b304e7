#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/ParameterKey.h"
#include "imaging/ParallelFor.h"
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
bool ColorFilmMainRenderStageTask<T>::ResizeKeepsSize(RenderParameters<T> const& params) {
    double const factor = params.parameters->template GetParameter<double>("IMrs"_key);
    IntRect const& layer = params.scaledLayerRect;
    return factor > 0.0 && layer.ScaledWithRounding(std::min(factor, kLargestFactor)) == layer;
}

template <class T>
IntRect ColorFilmMainRenderStageTask<T>::ResizeSource(RenderParameters<T> const& params,
                                                      IntRect const& needed) {
    double const factor = params.parameters->template GetParameter<double>("IMrs"_key);
    if (!(factor > 0.0)) return {};
    IntRect const& layer = params.scaledLayerRect;
    if (ResizeKeepsSize(params)) return needed;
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

template <class T>
void ColorFilmMainRenderStageTask<T>::ImageResize(RenderParameters<T>* params, Image<float>& image,
                                                  IntRect const& needed) {
    IntRect const area = needed.Intersection(image.Bounds());
    Image<float> target(image, area);
    double const factor = params->parameters->template GetParameter<double>("IMrs"_key);
    if (!(factor > 0.0)) return FillOpaqueBlack(target);
    // A factor that keeps the layer's size samples at whole pixels.
    if (ResizeKeepsSize(*params)) return ClampAll(target);
    IntRect const& layer = params->scaledLayerRect;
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
    ForEachRowBand(scaled.Bounds(), params->threads, [&](IntRect const& band) {
        params->abortTester->TestThrow();
        Image<float> part(scaled, band);
        ZkImageUtils::ScaleImage<float>(part, source, layer, scaledLayer,
                                        ZkImageUtils::kInterpolateSinc);
    });
    FillOpaqueBlack(target);
    CopyRect(scaled, offset, image, copied);
}

template bool ColorFilmMainRenderStageTask<unsigned char>::ResizeKeepsSize(
    RenderParameters<unsigned char> const&);
template bool ColorFilmMainRenderStageTask<unsigned short>::ResizeKeepsSize(
    RenderParameters<unsigned short> const&);
template bool ColorFilmMainRenderStageTask<float>::ResizeKeepsSize(RenderParameters<float> const&);
template IntRect ColorFilmMainRenderStageTask<unsigned char>::ResizeSource(
    RenderParameters<unsigned char> const&, IntRect const&);
template IntRect ColorFilmMainRenderStageTask<unsigned short>::ResizeSource(
    RenderParameters<unsigned short> const&, IntRect const&);
template IntRect ColorFilmMainRenderStageTask<float>::ResizeSource(RenderParameters<float> const&,
                                                                   IntRect const&);
template void ColorFilmMainRenderStageTask<unsigned char>::ImageResize(
    RenderParameters<unsigned char>*, Image<float>&, IntRect const&);
template void ColorFilmMainRenderStageTask<unsigned short>::ImageResize(
    RenderParameters<unsigned short>*, Image<float>&, IntRect const&);
template void ColorFilmMainRenderStageTask<float>::ImageResize(RenderParameters<float>*,
                                                               Image<float>&, IntRect const&);
