#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/IntRect.h"

// A rectangle of interleaved pixels. An owning buffer allocated its pixels
// with host_malloc and releases them; a view (a copy, a sub-rectangle or
// foreign memory) shares pixels it never releases, so its owner must outlive it.
class ZkImageBuffer {
public:
    std::uint8_t* data = nullptr;
    std::int32_t rowBytes = 0;
    std::int32_t pixelBytes = 0;
    std::int32_t channelBytes = 0;
    std::int32_t channels = 0;
    IntRect bounds;
    bool ownsData = false;
    std::int32_t pixelStep = 0;
    std::int32_t rowStep = 0;
    std::int32_t diagonalStep = 0;

    // Owning buffer; the pixels are not initialised. Throws std::bad_alloc.
    ZkImageBuffer(IntRect bounds, int channelBytes, int channels);
    // What a buffer made so maps: its rows padded to whole words, in the
    // host memory's whole pages.
    static std::size_t MappedBytes(IntRect const& bounds, int channelBytes, int channels);
    // View over pixels owned elsewhere (a host's memory, a render's output tile).
    ZkImageBuffer(void* data, int rowBytes, IntRect const& bounds, int channelBytes, int channels);
    // View of the part of source inside rect (clipped to source's bounds).
    ZkImageBuffer(ZkImageBuffer const& source, IntRect const& rect);
    // A copy is a view.
    ZkImageBuffer(ZkImageBuffer const& other);
    // Moving hands ownership over, so an owner can be returned by value.
    ZkImageBuffer(ZkImageBuffer&& other) noexcept;
    ZkImageBuffer& operator=(ZkImageBuffer const&) = delete;
    virtual ~ZkImageBuffer();

    std::uint8_t* PixelAddress(int x, int y) const {
        return data + static_cast<std::ptrdiff_t>(x - bounds.left) * pixelBytes +
               static_cast<std::ptrdiff_t>(y - bounds.top) * rowBytes;
    }

    // Copies the pixels of rect ∩ source.bounds ∩ bounds from source.
    void CopyFrom(IntRect const& rect, ZkImageBuffer const& source);

private:
    void ComputeSteps();
};
