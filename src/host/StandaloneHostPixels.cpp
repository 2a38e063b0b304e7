/*
 * Hands the current photo's pixels to a filter, takes the rendered result back and loads queued
 * photos from disk. The reads copy from currentBuffer when sizes match and otherwise go through
 * ImageResize, while the byte-image overload draws on the pyramid or sourceByteImage. Output goes
 * to the buffer that currentImageIO supplies, and bands of it can be written one at a time by
 * their bounds. With no photo set, the geometry queries answer with empty values.
 */
#include <QDebug>
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "framework/RenderThreads.h"
#include "host/ImageResize.h"
#include "host/LoadFailureBox.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/CopyInBands.h"

// A null buffer asks about the current photo. The colour part is RGB with three channels in each
// case; a fourth channel in the buffer is what turns alpha on, and with no photo at all there is
// none.
PixelOrganization StandaloneHostAdapter::GetInputOrganization(
    std::shared_ptr<ZkImageBuffer> buffer) {
    ZkImageBuffer const* const of = buffer ? buffer.get() : currentBuffer.get();
    bool const alpha = of && of->channels == 4;
    return PixelOrganization(kColorSpaceRGB, 3, alpha, 1, 1);
}

IntRect StandaloneHostAdapter::GetDocumentArea() {
    return currentBuffer ? currentBuffer->bounds : IntRect();
}

// The photo is treated as one flat layer, so layer, selection and document share the same
// rectangle.
IntRect StandaloneHostAdapter::GetLayerArea() {
    return GetDocumentArea();
}

IntRect StandaloneHostAdapter::GetSelectionBoundingBox() {
    return GetDocumentArea();
}

int StandaloneHostAdapter::GetBytesPerChannel() {
    return currentBuffer ? currentBuffer->channelBytes : 0;
}

QString StandaloneHostAdapter::GetDocumentName() {
    return currentImageIO ? currentImageIO->FileName() : QString();
}

// Without a photo there is nothing to read: a failure, not an untouched success.
ZkResult StandaloneHostAdapter::ReadInputPixels(ZkImageBuffer& destination) {
    if (!currentBuffer) return kZkFailed;
    // The destination's own bounds choose which part of the photo is copied, in document
    // coordinates.
    CopyInBands(destination, destination.bounds, *currentBuffer);
    return kZkSuccess;
}

// Dereferences currentBuffer, so a photo must be set, and T must be as wide as its channels;
// ReadScaledInputPixels sees to that by switching on GetBytesPerChannel. Both images use the
// photo's layout, so destination needs the same channels as the photo.
template <class T>
ZkResult StandaloneHostAdapter::ScaleCurrentPhoto(ZkImageBuffer& destination,
                                                  Vector2<int> const& size) {
    PixelOrganization const layout = GetInputOrganization(nullptr);
    auto const target = std::make_shared<Image<T>>(layout, destination);
    auto const source = std::make_shared<Image<T> const>(layout, *currentBuffer);
    return ImageResize::ScaleInTiles<T>(target, source, GetLayerArea(),
                                        IntRect(0, 0, size.x, size.y),
                                        ZkImageUtils::kInterpolateLinear, RenderThreads(true));
}

// A tile that fails makes the whole read fail.
ZkResult StandaloneHostAdapter::ReadScaledInputPixels(ZkImageBuffer& destination,
                                                      Vector2<int> const& size, Interpolation) {
    IntRect const layer = GetLayerArea();
    // At full size the plain copy gives the same pixels without resampling. For a 4000 x 3000
    // photo, a size of 4000 x 3000 ends here, while 1000 x 750 goes on to the scaler.
    if (layer.Width() == size.x && layer.Height() == size.y) return ReadInputPixels(destination);
    switch (GetBytesPerChannel()) {
        case 1:
            return ScaleCurrentPhoto<unsigned char>(destination, size);
        case 2:
            return ScaleCurrentPhoto<unsigned short>(destination, size);
        default:
            return kZkSuccess;
    }
}

ZkResult StandaloneHostAdapter::ReadScaledInputPixels(Image<unsigned char>& destination,
                                                      Vector2<int> const& size,
                                                      Interpolation quality) {
    if (destination.Bounds().IsEmpty()) return kZkSuccess;
    IntRect const scaledDocument(0, 0, size.x, size.y);
    // Above level 0 the pyramid picks an image for the wanted size, which leaves less to scale;
    // level 0 uses sourceByteImage.
    std::shared_ptr<Image<unsigned char> const> const source =
        pyramid.level > 0 ? pyramid.getImage(scaledDocument) : sourceByteImage;
    if (!source) return kZkSuccess;
    // The scalers take shared pointers while the destination arrives as a reference; a view of it
    // bridges the two.
    auto const view = std::make_shared<Image<unsigned char>>(destination.View());
    // Both scalers map the source's whole bounds onto scaledDocument, so a reduced pyramid image
    // still lands at the right scale.
    switch (quality) {
        case kHostInterpolatePreview:
            return ImageResize::ScalePreviewImage(view, source, source->Bounds(), scaledDocument);
        case kHostInterpolateQuality:
            return ImageResize::ScaleInTiles<unsigned char>(
                view, source, source->Bounds(), scaledDocument, ZkImageUtils::kInterpolateSinc,
                RenderThreads(true));
        default:
            return kZkSuccess;
    }
}

// Reports a null buffer and a thrown bad_alloc alike as kZkOutOfMemory, so a caller has one result
// to test and nothing to catch.
ZkResult StandaloneHostAdapter::MakeOutput() {
    if (!currentImageIO) return kZkSuccess;
    try {
        return currentImageIO->GetoutputZkImageBuffer() ? kZkSuccess : kZkOutOfMemory;
    } catch (std::bad_alloc const&) {
        return kZkOutOfMemory;
    }
}

ZkResult StandaloneHostAdapter::WriteOutputPixels(ZkImageBuffer const& source) {
    std::shared_ptr<ZkImageBuffer> const output =
        currentImageIO ? currentImageIO->GetoutputZkImageBuffer() : nullptr;
    if (!output) return kZkOutOfMemory;
    // The source's bounds say where the piece belongs in the output, so pieces can arrive in any
    // order.
    CopyInBands(*output, source.bounds, source);
    return kZkSuccess;
}

// The photo has no selection: everything is fully selected.
ZkResult StandaloneHostAdapter::ReadMaskPixels(IntRect const&, ZkImageBuffer& mask) {
    int const width = mask.bounds.Width();
    int const height = mask.bounds.Height();
    // The depth is checked before the size, so an unsupported depth fails even for an empty mask.
    if (mask.channelBytes != 1 && mask.channelBytes != 2) return kZkFailed;
    if (width <= 0 || height <= 0 || !mask.data) return kZkSuccess;
    if (mask.channelBytes == 1) {
        std::fill_n(mask.data, width, std::uint8_t{255});
    } else {
        // Fully selected is 32768 in 16 bits, not 65535.
        std::fill_n(reinterpret_cast<std::uint16_t*>(mask.data), width, std::uint16_t{32768});
    }
    // The first row, filled above, is the pattern for the others. Copies cover the pixels and
    // leave row padding alone: a 16-bit mask 100 wide copies 200 bytes a row, whatever rowBytes
    // is. The row offset is widened before multiplying so that a tall mask cannot overflow an int.
    std::size_t const rowLength = static_cast<std::size_t>(width) * mask.channelBytes;
    for (int y = 1; y < height; ++y) {
        std::memcpy(mask.data + static_cast<std::ptrdiff_t>(y) * mask.rowBytes, mask.data,
                    rowLength);
    }
    return kZkSuccess;
}

std::shared_ptr<ZkImageBuffer> StandaloneHostAdapter::ReadImageOnDisk(
    QString const& path, PixelOrganization& organization, int id) {
    // An id that has left the queue gives null without a message. The organization is written on
    // success and is otherwise left as it was.
    if (!queue.contains(id)) return nullptr;
    QString failure;
    std::optional<ImageIOException> readerError;
    bool outOfMemory = false;
    QString whyMemoryShort;
    try {
        ImageIO reader;
        reader.ReadImage(path);
        std::shared_ptr<ZkImageBuffer> const pixels = reader.InputBuffer();
        organization = GetInputOrganization(pixels);
        return pixels;
    } catch (ImageIOException const& error) {
        // Copied, because the box that needs it is shown after the handler has ended.
        readerError = error;
        failure = tr("Unable to load '%1': %2").arg(path, error.message);
    } catch (PhotoRefusedException const& refused) {
        outOfMemory = true;
        whyMemoryShort = refused.why;
        failure = tr("Unable to load '%1': %2").arg(path, refused.why);
    } catch (std::bad_alloc const&) {
        outOfMemory = true;
        failure = tr("Unable to load '%1': Ran out of memory.").arg(path);
    } catch (...) {
        // Any other failure is told as a damaged file.
        failure = tr("Unable to load '%1'").arg(path);
    }
    // Render keeps its index when a photo cannot be set and counts on the unreadable one being
    // gone from the queue; one left in place would be tried again without end.
    QList<int> gone{id};
    removeFiles(gone);
    // A person reads why in plain words; the log keeps the reader's.
    qWarning().noquote() << failure;
    LoadFailureBox::Show(LoadFailureBox::Text(path, readerError ? &*readerError : nullptr,
                                              outOfMemory, whyMemoryShort),
                         filterDialog);
    return nullptr;
}
