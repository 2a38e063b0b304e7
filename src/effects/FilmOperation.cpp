/*
 * Turns the working memory an operation declares into bytes, and supplies the base bodies of its
 * optional entry points. Bytes covers what is held once for an image, ThreadBytes what each
 * working thread adds to it. The entry points for single channels, separate rows and stored images
 * throw std::logic_error here, so an operation that announces one of those abilities must override
 * the matching method.
 */
#include "effects/FilmOperation.h"

#include <algorithm>
#include <stdexcept>

#include "imaging/GaussianBlur.h"
#include "imaging/HostMemory.h"

namespace {

// The address space of a buffer of `rows` rows of `rowBytes` each, rows
// padded to four bytes as every image's are.
std::size_t Rows(long long rowBytes, long long rows) {
    // A negative count must not reach the casts below, which would turn it into a huge size.
    if (rowBytes <= 0 || rows <= 0) return 0;
    return host_mapped_length(static_cast<std::size_t>((rowBytes + 3) / 4 * 4) *
                              static_cast<std::size_t>(rows));
}

}  // namespace

std::size_t FilmOperation::Memory::Bytes(IntRect const& image, IntRect const& region) const {
    if (image.IsEmpty()) return 0;
    IntRect const planes = image.Expanded(border);
    IntRect const written = region.Intersection(image);
    std::size_t const floatBytes = sizeof(float);
    long long const w = image.Width(), h = image.Height();
    long long const planeRowBytes = planes.Width() * static_cast<long long>(floatBytes);
    bool const cut = h > wholeRowsAtMost;
    long long const rows = cut ? std::min<long long>(planes.Height(), bandRows) : planes.Height();
    // The band planes as buffers of their own, and as the buffers they lie
    // in, whichever takes more address space (a buffer's last pages or huge
    // page round up).
    int const aBuffer = std::max(1, bandPlanesABuffer);
    long long const bufferRowBytes = planeRowBytes * aBuffer;
    // Held to a third of the rows so that rows - 2 * reach stays positive: 64 rows with a reach of
    // 40 give 21, which leaves 22.
    long long const reach = cut ? std::min<long long>(bandReach, rows / 3) : 0;
    // The number of buffers rounds up: 7 band planes at 3 a buffer take 3 buffers.
    std::size_t const buffers =
        static_cast<std::size_t>((bandPlanes + aBuffer - 1) / aBuffer) *
        (Rows(bufferRowBytes, rows - 2 * reach) + 2 * Rows(bufferRowBytes, reach));
    std::size_t const held =
        std::max({static_cast<std::size_t>(imagePlanes) * Rows(planeRowBytes, planes.Height()),
                  static_cast<std::size_t>(bandPlanes) * Rows(planeRowBytes, rows), buffers});
    // Row padding makes the two orientations differ, so the larger counts: 5 by 2 pixels of one
    // byte take 2 rows of 8 or 5 rows of 4.
    return held +
           (written.IsEmpty()
                ? 0
                : Rows(regionPlanes * written.Width() * static_cast<long long>(floatBytes),
                       written.Height())) +
           std::max(Rows(w * imageBytes, h), Rows(h * imageBytes, w));
}

std::size_t FilmOperation::Memory::ThreadBytes(IntRect const& image) const {
    if (image.IsEmpty() || blurSigma <= 0.0) return 0;
    // The row of floats is rounded up to a multiple of four: a width of 10 takes 12.
    return GaussianBlurThreadBytes(image, blurSigma, true) +
           static_cast<std::size_t>(image.Width() + 3) / 4 * 4 * sizeof(float);
}

ProgressRange OperationRun::Progress(DeclaredProgress const& operation, int part) const {
    if (part < 0 || static_cast<std::size_t>(part) >= operation.Progress().size()) {
        throw std::logic_error("An operation reported a part of its progress it did not declare.");
    }
    return progress(part);
}

void FilmOperation::ApplyChannel(Image<float>&, OperationRun const&) const {
    throw std::logic_error("The operation does not work channel by channel.");
}

void FilmOperation::ApplyInto(Image<float> const&, Image<float>&, OperationRun const&) const {
    throw std::logic_error("The operation does not write its rows apart.");
}

std::size_t FilmOperation::StoredBytes(IntRect const&, PixelOrganization const&, StoreBands const&,
                                       int) const {
    return 0;
}

void FilmOperation::ApplyStored(PlaneStore&, PixelOrganization const&, int, StoreBands const&,
                                OperationRun const&) const {
    throw std::logic_error("The operation does not work an image held in a store.");
}
