#pragma once

#include <cstdint>
#include <utility>

#include "imaging/PixelIterators.h"
#include "imaging/PixelOrganization.h"
#include "imaging/ZkImageBuffer.h"

// A typed image of interleaved samples of T over an absolute bounds rectangle.
// Constructed over a rectangle it owns its pixels; View() is a view that
// shares them (the owner must outlive it), Copy() an owner of a copy of them;
// moving hands ownership over. There is no copy constructor, so that every
// view is named where it is taken and none stands in for a copy.
template <class T>
class Image {
public:
    using Sample = T;

    // Walks in rows, the current pixel a Pixel<T> view; and, for the passes
    // that run down columns, in columns.
    using IteratorInterface = ImageIteratorInterface<Image*>;
    using ConstIteratorInterface = ImageIteratorInterface<Image const*>;
    class LeftToRightTopToBottomIterator
        : public ImageWalk<Image, PixelCursor<T>, WalkOrder::kRows> {
    public:
        using ImageWalk<Image, PixelCursor<T>, WalkOrder::kRows>::ImageWalk;
    };
    class LeftToRightTopToBottomConstIterator
        : public ImageWalk<Image const, PixelCursor<T>, WalkOrder::kRows> {
    public:
        using ImageWalk<Image const, PixelCursor<T>, WalkOrder::kRows>::ImageWalk;
    };
    class TopToBottomLeftToRightIterator
        : public ImageWalk<Image, PixelCursor<T>, WalkOrder::kColumns> {
    public:
        using ImageWalk<Image, PixelCursor<T>, WalkOrder::kColumns>::ImageWalk;
    };

    PixelOrganization organization;
    ZkImageBuffer buffer;
    std::int32_t pixelStep;
    std::int32_t rowStep;
    std::int32_t diagonalStep;

    // Owning image; the pixels are not initialised. Throws std::bad_alloc.
    Image(PixelOrganization const& layout, IntRect const& bounds)
        : organization(layout), buffer(bounds, sizeof(T), organization.totalChannels) {
        TakeSteps();
    }
    // View over a buffer of samples of T owned elsewhere.
    Image(PixelOrganization const& layout, ZkImageBuffer const& view)
        : organization(layout), buffer(view) {
        TakeSteps();
    }
    // View of the part of source inside rect.
    Image(Image const& source, IntRect const& rect)
        : organization(source.organization), buffer(source.buffer, rect) {
        TakeSteps();
    }
    Image(Image const&) = delete;
    Image(Image&& other) noexcept
        : organization(other.organization), buffer(std::move(other.buffer)) {
        TakeSteps();
    }
    Image& operator=(Image const&) = delete;

    // A view of the same pixels; the owner must outlive it.
    Image View() const { return Image(organization, buffer); }
    // An image of its own over the same bounds with the same pixels. Throws
    // std::bad_alloc.
    Image Copy() const {
        Image copy(organization, Bounds());
        copy.buffer.CopyFrom(Bounds(), buffer);
        return copy;
    }

    IntRect const& Bounds() const { return buffer.bounds; }
    T* Data() const { return reinterpret_cast<T*>(buffer.data); }
    // Address of sample 0 of pixel (x, y); the caller keeps (x, y) inside the bounds.
    T* At(int x, int y) const {
        return Data() + static_cast<std::ptrdiff_t>(x - buffer.bounds.left) * pixelStep +
               static_cast<std::ptrdiff_t>(y - buffer.bounds.top) * rowStep;
    }

private:
    void TakeSteps() {
        pixelStep = buffer.pixelStep;
        rowStep = buffer.rowStep;
        diagonalStep = buffer.diagonalStep;
    }
};

// A one-channel image such as a selection mask or a noise field; outsideValue
// is what readers take for positions outside its bounds.
template <class T>
class SingleChannelImage : public Image<T> {
public:
    T outsideValue = 0;

    // Walks in rows, the current position a pointer to its one sample.
    using IteratorInterface = ImageIteratorInterface<SingleChannelImage*>;
    using ConstIteratorInterface = ImageIteratorInterface<SingleChannelImage const*>;
    class LeftToRightTopToBottomIterator
        : public ImageWalk<SingleChannelImage, SampleCursor<T*>, WalkOrder::kRows> {
    public:
        using ImageWalk<SingleChannelImage, SampleCursor<T*>, WalkOrder::kRows>::ImageWalk;
    };
    class LeftToRightTopToBottomConstIterator
        : public ImageWalk<SingleChannelImage const, SampleCursor<T const*>, WalkOrder::kRows> {
    public:
        using ImageWalk<SingleChannelImage const, SampleCursor<T const*>,
                        WalkOrder::kRows>::ImageWalk;
    };

    explicit SingleChannelImage(IntRect const& bounds)
        : Image<T>(PixelOrganization::SingleChannel(), bounds) {}
    explicit SingleChannelImage(ZkImageBuffer const& view)
        : Image<T>(PixelOrganization::SingleChannel(), view) {}
    SingleChannelImage(SingleChannelImage const& source, IntRect const& rect)
        : Image<T>(source, rect), outsideValue(source.outsideValue) {}
    SingleChannelImage(SingleChannelImage const&) = delete;
    SingleChannelImage(SingleChannelImage&&) noexcept = default;
    SingleChannelImage& operator=(SingleChannelImage const&) = delete;

    // As Image's, keeping the outside value.
    SingleChannelImage View() const {
        SingleChannelImage view(this->buffer);
        view.outsideValue = outsideValue;
        return view;
    }
    SingleChannelImage Copy() const {
        SingleChannelImage copy(this->Bounds());
        copy.buffer.CopyFrom(this->Bounds(), this->buffer);
        copy.outsideValue = outsideValue;
        return copy;
    }
};
