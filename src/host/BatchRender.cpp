#include <QFileInfo>
#include <algorithm>
#include <new>
#include <optional>
#include <stdexcept>

#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/RenderDelegate.h"
#include "framework/ZkProcess.h"
#include "imaging/HostMemory.h"
#include "imaging/Image.h"
#include "imaging/ScaleImage.h"

namespace {

// The rectangle scaled by s and kept within itself, so that it never grows.
IntRect Reduced(IntRect const& rect, double s) {
    return rect.ScaledWithRounding(s).Intersection(rect);
}

template <class T>
std::shared_ptr<ZkImageBuffer> ScaledCopy(ZkImageBuffer const& source, IntRect const& bounds,
                                          PixelOrganization const& layout) {
    auto copy = std::make_shared<ZkImageBuffer>(bounds, source.channelBytes, source.channels);
    Image<T> destination(layout, *copy);
    Image<T> const from(layout, source);
    ZkImageUtils::ScaleImage<T>(destination, from, source.bounds, bounds,
                                ZkImageUtils::kInterpolateSinc);
    return copy;
}

unsigned long PixelBytes(ZkImageBuffer const& buffer) {
    return static_cast<unsigned long>(std::max(0, buffer.rowBytes)) *
           static_cast<unsigned long>(std::max(0, buffer.bounds.Height()));
}

// One photo of a batch, from reading to handing its result to the delegate.
class BatchPhoto {
public:
    BatchPhoto(IHostAdapter& host, RenderDelegate& delegate, std::shared_ptr<Filter> filter)
        : host(host), delegate(delegate), filter(std::move(filter)) {}

    // The photo's result; nothing when it could not be read.
    std::optional<ZkResult> Render(ImageInQueue const& photo, QString& messages) {
        PixelOrganization organization(kColorSpaceAny, 0, false, 1, 1);
        IntRect layer, document, selection;
        // The last photo's buffers are kept for this one's render, but not
        // where they would raise the peak while its file is read whole.
        host_make_room(
            static_cast<unsigned long>(std::max<qint64>(0, QFileInfo(photo.path).size())));
        int const length = delegate.GetOutputLength();
        // Where the render works on the photo as it is read, the photo is
        // refused before it is decoded where its render would not fit.
        delegate.CountRenderBesides(length >= 1
                                        ? RenderDelegate::RenderBesides()
                                        : [&](IntRect const& bounds, int channelBytes) {
                                              return LeastBesides(photo, bounds, channelBytes);
                                          });
        std::shared_ptr<ZkImageBuffer> input =
            delegate.ReadImage(messages, organization, layer, document, selection);
        delegate.CountRenderBesides({});
        if (!input) return std::nullopt;
        // Rebuilt so that the channel count follows the colour channels and alpha.
        organization = PixelOrganization(organization);
        if (length >= 1) {
            IntRect const bounds = input->bounds;
            int const longer = bounds.Width() >= bounds.Height() ? bounds.Width() : bounds.Height();
            double const s = static_cast<double>(length) / longer;
            IntRect const reduced = Reduced(bounds, s);
            layer = Reduced(layer, s);
            document = Reduced(document, s);
            selection = Reduced(selection, s);
            // At or above the longer side nothing changes, so no resampling is due.
            if (!(reduced == bounds)) input = ReducedCopy(*input, reduced, organization);
        }
        ZkProcess::ProcessConfiguration configuration =
            Configuration(photo, input, organization, layer, document, selection);
        ZkResult const result = ZkProcess::ProcessImage(configuration);
        finished = true;
        // Nor while the result is encoded, at most its pixels' size.
        if (configuration.output) host_make_room(PixelBytes(*configuration.output));
        delegate.TellWhyRenderFailed(configuration.failure);
        delegate.FinishedRenderingImage(configuration.output, result, messages);
        return result;
    }

    // Whether the delegate has been told the photo's result.
    bool finished = false;

private:
    // The render of the photo's pixels `input`.
    ZkProcess::ProcessConfiguration Configuration(ImageInQueue const& photo,
                                                  std::shared_ptr<ZkImageBuffer> input,
                                                  PixelOrganization const& organization,
                                                  IntRect const& layer, IntRect const& document,
                                                  IntRect const& selection) const {
        // The only host has no mask, and the engine has no way to pass one on.
        ZkProcess::ProcessConfiguration configuration;
        configuration.host = nullptr;
        configuration.delegate = &delegate;
        configuration.filter = filter;
        configuration.scale = 1.0;
        configuration.multithreaded = true;
        configuration.standalone = host.isStandAlone();
        configuration.applyingInNewLayer = host.ApplyingInNewLayer();
        configuration.autoSelecting = host.AutoSelecting();
        configuration.parameters = FilterParameters(photo.parameters);
        configuration.organization = organization;
        configuration.layerRect = layer;
        configuration.selectionRect = selection;
        configuration.documentRect = document;
        configuration.seed = photo.randomSeed;
        configuration.renderMode = 0;
        configuration.input = std::move(input);
        // The photo is the batch's own: a look that works pixel by pixel
        // renders over it, which saves a second photo's memory and its copy.
        configuration.sourceHandedOver = true;
        return configuration;
    }

    // What the render of a photo of these bounds and sample width, read as
    // files are (three channels of RGB), takes beside its pixels at the
    // least; nothing where that is not counted.
    std::size_t LeastBesides(ImageInQueue const& photo, IntRect const& bounds,
                             int channelBytes) const {
        constexpr int kChannels = 3;
        auto const unread = std::make_shared<ZkImageBuffer>(
            nullptr, bounds.Width() * kChannels * channelBytes, bounds, channelBytes, kChannels);
        ZkProcess::ProcessConfiguration configuration =
            Configuration(photo, unread, PixelOrganization(kColorSpaceRGB, kChannels, false),
                          bounds, bounds, bounds);
        return ZkProcess::LeastRenderBytes(configuration).value_or(0);
    }

    static std::shared_ptr<ZkImageBuffer> ReducedCopy(ZkImageBuffer const& source,
                                                      IntRect const& bounds,
                                                      PixelOrganization const& layout) {
        switch (source.channelBytes) {
            case 1:
                return ScaledCopy<unsigned char>(source, bounds, layout);
            case 2:
                return ScaledCopy<unsigned short>(source, bounds, layout);
            default:
                throw std::invalid_argument("Only 8-bit and 16-bit photos can be reduced.");
        }
    }

    IHostAdapter& host;
    RenderDelegate& delegate;
    std::shared_ptr<Filter> filter;
};

// An exception that ended a photo's work, as the result of a render.
ZkResult CurrentExceptionResult() {
    try {
        throw;
    } catch (std::bad_alloc const&) {
        return kZkOutOfMemory;
    } catch (...) {
        return kZkFailed;
    }
}

}  // namespace

// Every photo's result is folded into the batch's, so that a failure early in
// the batch is not hidden by a later success; nothing thrown by a photo, the
// delegate or the render ends the batch, as the caller is a dialog that
// expects an answer and the delegate's closing call.
int IHostAdapter::RenderAllImagesWithDelegate(RenderDelegate* delegate, QList<int> ids) {
    if (!delegate || !pGenFilter || !pGenFilter->filter) return kZkFailed;
    QList<ImageInQueue> photos;
    QStringList paths;
    std::shared_ptr<Filter> filter;
    try {
        // One filter for the whole batch, so its pictures are loaded once.
        filter = GeneralFilter::CreateFilter(pGenFilter->filter->filterKind);
        if (!filter) return kZkFailed;
        for (int const id : ids) {
            photos.append(GetSourceImageAttributes(id));
            paths.append(photos.last().path);
        }
        if (!delegate->BeginRenderingAllImages(paths)) return kZkFailed;
    } catch (...) {
        return CurrentExceptionResult();
    }

    // A photo's large buffers serve the next photo's render, and go as the
    // batch ends.
    HostBuffersOwner const buffers;
    QString messages;
    std::optional<ZkResult> batch;
    for (int i = 0; i < photos.size(); ++i) {
        BatchPhoto photo(*this, *delegate, filter);
        std::optional<ZkResult> result;
        try {
            delegate->WillRenderImage(i, photos[i].path, photos[i].parameters);
            result = photo.Render(photos[i], messages);
        } catch (...) {
            result = CurrentExceptionResult();
            if (!photo.finished) {
                try {
                    delegate->FinishedRenderingImage(nullptr, *result, messages);
                } catch (...) {
                }
            }
        }
        if (!result) continue;
        batch = batch ? MostSevere(*batch, *result) : *result;
        if (*result == kZkAborted) break;
    }
    try {
        delegate->FinishedRenderingAllImages(messages);
    } catch (...) {
    }
    return batch ? *batch : kZkFailed;
}
