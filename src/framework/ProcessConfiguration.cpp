/*
 * Serves a render's pixels, masks and sample width from the host adapter when there is one, else
 * from the buffers the configuration holds. Progress and abort go through the delegate, host or
 * not. Without a host, reading or writing pixels fails when the buffer concerned is absent, while
 * CheckBuffers accepts absent buffers and compares only those present.
 */
#include "framework/IHostAdapter.h"
#include "framework/ProgressAbortDelegate.h"
#include "framework/ZkProcess.h"
#include "imaging/CopyInBands.h"
#include "imaging/Image.h"
#include "imaging/ScaleImage.h"

namespace ZkProcess {

namespace {

// Resamples the whole source onto (0, 0)-size at the source's own sample width.
template <class T>
void ScaleSource(ZkImageBuffer& buffer, ZkImageBuffer const& source,
                 PixelOrganization const& organization, Vector2<int> const& size) {
    // Both views share T, so buffer must have the source's sample width; ReadInputPixels picks T
    // from the source alone.
    Image<T> destination(organization, buffer);
    Image<T> const sourceView(organization, source);
    ZkImageUtils::ScaleImage<T>(destination, sourceView, source.bounds,
                                IntRect(0, 0, size.x, size.y), ZkImageUtils::kInterpolateLinear);
}

bool Fits(ZkImageBuffer const& buffer, int channelBytes, int channels) {
    return buffer.channelBytes == channelBytes && buffer.channels == channels;
}

}  // namespace

void ProcessConfiguration::UpdateProgress(double fraction) const {
    if (delegate) delegate->UpdateProgress(fraction);
}

bool ProcessConfiguration::CheckAbort() const {
    return delegate && delegate->CheckAbort();
}

int ProcessConfiguration::GetBytesPerChannel() const {
    if (host) return host->GetBytesPerChannel();
    return input ? input->channelBytes : 0;
}

bool ProcessConfiguration::MaskExists() const {
    return host ? host->MaskExists() : static_cast<bool>(mask);
}

ZkResult ProcessConfiguration::ReadUnscaledMaskPixels(IntRect const& rect,
                                                      ZkImageBuffer& buffer) const {
    if (host) return host->ReadMaskPixels(rect, buffer);
    if (!unscaledMask) return kZkFailed;
    // Only the part the mask covers is copied: for a mask spanning columns 0 to 100 and a rect
    // from 90 to 120, that is 90 to 100. The call still succeeds.
    buffer.CopyFrom(rect.Intersection(unscaledMask->bounds), *unscaledMask);
    return kZkSuccess;
}

ZkResult ProcessConfiguration::WriteOutputPixels(ZkImageBuffer const& buffer) const {
    if (host) return host->WriteOutputPixels(buffer);
    if (!output) return kZkFailed;
    CopyInBands(*output, buffer.bounds, buffer);
    return kZkSuccess;
}

ZkResult ProcessConfiguration::MakeHostOutput() const {
    return host ? host->MakeOutput() : kZkSuccess;
}

ZkResult ProcessConfiguration::ReadInputPixels(ZkImageBuffer& buffer,
                                               Vector2<int> const& size) const {
    if (host)
        return host->ReadScaledInputPixels(buffer, size, IHostAdapter::kHostInterpolateDefault);
    if (!input) return kZkFailed;
    // The origin counts as well as the size: a 400 by 300 source at (0, 0) asked for at 400 by 300
    // is copied unscaled, but one lying elsewhere is resampled.
    if (input->bounds == IntRect(0, 0, size.x, size.y)) {
        CopyInBands(buffer, buffer.bounds, *input);
    } else if (input->channelBytes == 2) {
        ScaleSource<unsigned short>(buffer, *input, organization, size);
    } else {
        ScaleSource<unsigned char>(buffer, *input, organization, size);
    }
    return kZkSuccess;
}

ZkImageBuffer const* ProcessConfiguration::UnscaledInput(Vector2<int> const& size) const {
    // Null sends the caller to ReadInputPixels; otherwise the pointer is borrowed from input,
    // which keeps ownership.
    if (host || !input || !(input->bounds == IntRect(0, 0, size.x, size.y))) return nullptr;
    return input.get();
}

ZkResult ProcessConfiguration::CheckBuffers() const {
    if (host || !input) return kZkSuccess;
    // The input's sample width is the measure for the others: a 2-byte input with a 1-byte mask
    // fails.
    int const bytes = input->channelBytes;
    bool const fits = Fits(*input, bytes, organization.totalChannels) &&
                      (!output || Fits(*output, bytes, organization.totalChannels)) &&
                      (!mask || Fits(*mask, bytes, 1)) &&
                      (!unscaledMask || Fits(*unscaledMask, bytes, 1));
    return fits ? kZkSuccess : kZkFailed;
}

}  // namespace ZkProcess
