#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/IntRect.h"
#include "imaging/Pixel.h"
#include "imaging/Progress.h"

// A walk over the positions of a rectangle, row by row. Each pass over
// pixels runs the same loop:
//   it.Start(rect, sink, from, to);
//   for (; it.Iterating(); it++) { if (it.AtRowStart()) tester.TestThrow(); ... }
// Progress is reported at the end of every row, the last one reporting `to`.
// The rectangle is not clipped: callers keep it inside what they address.
class RectIteratorInterface {
public:
    virtual ~RectIteratorInterface() = default;
    virtual void Start(IntRect const& rect, ProgressUpdateSink* sink, double from, double to) = 0;
    virtual void operator++(int) = 0;
    virtual bool Iterating() const = 0;
    // True at the first position of a row (of a column, for column-major walks).
    virtual bool AtRowStart() const = 0;
};

// A walk over the pixels of an image of the type Subject points at; it can
// also start over the image's whole bounds.
template <class Subject>
class ImageIteratorInterface : public RectIteratorInterface {
public:
    using RectIteratorInterface::Start;
    virtual void Start(ProgressUpdateSink* sink, double from, double to) = 0;
};

enum class WalkOrder { kRows, kColumns };

// Position, counts and progress of a walk in rows (or in columns: the axes
// exchanged). Returns from Advance whether a row (column) just ended.
template <class Interface, WalkOrder order>
class PositionWalk : public Interface {
public:
    int x = 0;
    int y = 0;

    void Start(IntRect const& r, ProgressUpdateSink* s, double f, double t) override {
        Begin(r, s, f, t);
    }
    void operator++(int) override { Advance(); }
    bool Iterating() const override { return iterating; }
    bool AtRowStart() const override {
        return order == WalkOrder::kRows ? x == rect.left : y == rect.top;
    }

protected:
    // False, leaving the walk ended, for an empty rectangle.
    bool Begin(IntRect const& r, ProgressUpdateSink* s, double f, double t) {
        rect = r;
        if (rect.IsEmpty()) {
            iterating = false;
            return false;
        }
        x = rect.left;
        y = rect.top;
        visited = 0;
        total =
            static_cast<std::uint32_t>(rect.Height()) * static_cast<std::uint32_t>(rect.Width());
        sink = s;
        from = f;
        to = t;
        iterating = true;
        return true;
    }

    bool Advance() {
        ++visited;
        int& inner = order == WalkOrder::kRows ? x : y;
        int& outer = order == WalkOrder::kRows ? y : x;
        int const innerStart = order == WalkOrder::kRows ? rect.left : rect.top;
        int const innerEnd = order == WalkOrder::kRows ? rect.right : rect.bottom;
        int const outerEnd = order == WalkOrder::kRows ? rect.bottom : rect.right;
        if (++inner < innerEnd) return false;
        inner = innerStart;
        if (++outer >= outerEnd) iterating = false;
        if (sink) {
            sink->Update(from +
                         static_cast<double>(visited) / static_cast<double>(total) * (to - from));
        }
        return true;
    }

    IntRect rect;
    std::uint32_t visited = 0;
    std::uint32_t total = 0;
    ProgressUpdateSink* sink = nullptr;
    double from = 0;
    double to = 0;
    bool iterating = false;
};

// The current pixel of an iterator over an Image<T>, as a Pixel<T> view.
template <class T>
struct PixelCursor {
    Pixel<T> pixel;

    explicit PixelCursor(PixelOrganization const& layout) : pixel(layout) {}
    T*& Samples() { return pixel.values; }
};

// The current sample of an iterator over a one-channel image.
template <class SamplePointer>
struct SampleCursor {
    SamplePointer sample = nullptr;

    explicit SampleCursor(PixelOrganization const&) {}
    SamplePointer& Samples() { return sample; }
};

// A walk over the pixels of an image (Subject), keeping the samples of the
// current pixel in its Cursor.
template <class Subject, class Cursor, WalkOrder order>
class ImageWalk : public PositionWalk<ImageIteratorInterface<Subject*>, order>, public Cursor {
    using Walk = PositionWalk<ImageIteratorInterface<Subject*>, order>;

public:
    // The image is not owned and must outlive the iterator.
    explicit ImageWalk(Subject& image) : Cursor(image.organization), image(&image) {}

    void Start(IntRect const& r, ProgressUpdateSink* s, double f, double t) override {
        if (!this->Begin(r, s, f, t)) return;
        IntRect const& bounds = image->Bounds();
        this->Samples() = image->Data() +
                          static_cast<std::ptrdiff_t>(r.left - bounds.left) * image->pixelStep +
                          static_cast<std::ptrdiff_t>(r.top - bounds.top) * image->rowStep;
        if (order == WalkOrder::kRows) {
            pixelAdvance = image->pixelStep;
            rowAdvance = image->rowStep - image->pixelStep * r.Width();
        } else {
            pixelAdvance = image->rowStep;
            rowAdvance = image->pixelStep - image->rowStep * r.Height();
        }
    }
    void Start(ProgressUpdateSink* s, double f, double t) override {
        Start(image->Bounds(), s, f, t);
    }
    void operator++(int) override {
        bool const lineEnded = this->Advance();
        this->Samples() += pixelAdvance;
        if (lineEnded) this->Samples() += rowAdvance;
    }

private:
    Subject* image;
    std::int32_t pixelAdvance = 0;
    std::int32_t rowAdvance = 0;
};

// Walks only positions, over no image.
class RectIteratorLeftToRightTopToBottom
    : public PositionWalk<RectIteratorInterface, WalkOrder::kRows> {};
