/*
 * Allocates, shares and copies rectangles of interleaved samples. Only the allocating constructor
 * and a move from an owner set ownsData, and the destructor frees the pixels by that flag alone.
 * The sample steps are derived from rowBytes in ComputeSteps, so the row size must be final before
 * it runs.
 */
#include "imaging/ZkImageBuffer.h"

#include <cstring>
#include <new>

#include "imaging/HostMemory.h"

ZkImageBuffer::ZkImageBuffer(IntRect bounds_, int channelBytes_, int channels_)
    : rowBytes(0),
      pixelBytes(channelBytes_ * channels_),
      channelBytes(channelBytes_),
      channels(channels_),
      bounds(bounds_) {
    std::int64_t const row = static_cast<std::int64_t>(bounds.Width()) * pixelBytes;
    std::int64_t padded = row;
    // Rows are padded to a multiple of four bytes: five 3-byte pixels take 15 bytes and are stored
    // in 16.
    if (padded > 0 && padded % 4 != 0) padded += 4 - padded % 4;
    // Checked while still in 64 bits, before the narrowing to rowBytes could lose the upper part.
    if (padded > INT32_MAX) throw std::bad_alloc();
    rowBytes = static_cast<std::int32_t>(padded);
    ComputeSteps();
    ownsData = true;
    std::int64_t const size = padded * bounds.Height();
    if (size > 0) {
        data = static_cast<std::uint8_t*>(host_malloc(static_cast<unsigned long>(size)));
        if (!data) throw std::bad_alloc();
    }
}

std::size_t ZkImageBuffer::MappedBytes(IntRect const& bounds, int channelBytes, int channels) {
    std::size_t const row =
        std::size_t(bounds.Width()) * std::size_t(channelBytes) * std::size_t(channels);
    return host_mapped_length((row + 3) / 4 * 4 * std::size_t(bounds.Height()));
}

ZkImageBuffer::ZkImageBuffer(void* data_, int rowBytes_, IntRect const& bounds_, int channelBytes_,
                             int channels_)
    : data(static_cast<std::uint8_t*>(data_)),
      rowBytes(rowBytes_),
      pixelBytes(channelBytes_ * channels_),
      channelBytes(channelBytes_),
      channels(channels_),
      bounds(bounds_) {
    ComputeSteps();
}

ZkImageBuffer::ZkImageBuffer(ZkImageBuffer const& source, IntRect const& rect)
    : ZkImageBuffer(source) {
    // The source's row size is kept, so a step down still crosses a whole source row; data moves
    // to the clipped corner because PixelAddress counts from bounds.
    bounds = rect.Intersection(source.bounds);
    data = bounds.IsEmpty() ? nullptr : source.PixelAddress(bounds.left, bounds.top);
}

ZkImageBuffer::ZkImageBuffer(ZkImageBuffer const& other)
    : data(other.data),
      rowBytes(other.rowBytes),
      pixelBytes(other.pixelBytes),
      channelBytes(other.channelBytes),
      channels(other.channels),
      bounds(other.bounds) {
    ComputeSteps();
}

ZkImageBuffer::ZkImageBuffer(ZkImageBuffer&& other) noexcept : ZkImageBuffer(other) {
    // The delegated copy is only a view, so ownership is taken over here; clearing the source's
    // flag keeps the pixels from being freed twice.
    ownsData = other.ownsData;
    other.ownsData = false;
}

ZkImageBuffer::~ZkImageBuffer() {
    if (ownsData) host_free(data);
}

void ZkImageBuffer::ComputeSteps() {
    // The steps count samples, not bytes; zero channelBytes gives zero steps instead of a division
    // by zero.
    pixelStep = channelBytes ? pixelBytes / channelBytes : 0;
    rowStep = channelBytes ? rowBytes / channelBytes : 0;
    diagonalStep = rowStep + pixelStep;
}

void ZkImageBuffer::CopyFrom(IntRect const& rect, ZkImageBuffer const& source) {
    IntRect const region = rect.Intersection(source.bounds).Intersection(bounds);
    if (region.IsEmpty()) return;
    // A render over its own source copies a block onto itself.
    if (PixelAddress(region.left, region.top) == source.PixelAddress(region.left, region.top) &&
        rowBytes == source.rowBytes) {
        return;
    }
    // The length comes from this buffer's pixelBytes, so source must hold pixels of the same size.
    std::size_t const bytes = static_cast<std::size_t>(region.Width()) * pixelBytes;
    for (int y = region.top; y < region.bottom; ++y) {
        std::memmove(PixelAddress(region.left, y), source.PixelAddress(region.left, y), bytes);
    }
}
