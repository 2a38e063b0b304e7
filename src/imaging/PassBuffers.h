#pragma once

#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "imaging/Image.h"

// What the threads of a pass each work with (a buffer, a filter's lines),
// one for each worked at the same time, made as the first need them and
// kept for the later bands or strips: one made for every band would take
// its memory from the system afresh each time. Safe to use from any thread.
template <class T>
class PassKept {
public:
    // use(thing), a kept one or, where none is free, make()'s (a
    // std::unique_ptr<T>).
    template <class Make, class Use>
    void With(Make const& make, Use const& use) {
        std::unique_ptr<T> thing;
        {
            std::lock_guard const lock(mutex);
            if (!free.empty()) {
                thing = std::move(free.back());
                free.pop_back();
            }
        }
        if (!thing) thing = make();
        use(*thing);
        std::lock_guard const lock(mutex);
        free.push_back(std::move(thing));
    }

private:
    std::mutex mutex;
    std::vector<std::unique_ptr<T>> free;
};

// Buffers that each hold an image of one layout over any rectangle with no
// more pixels than `largest`.
class PassBuffers {
public:
    PassBuffers(PixelOrganization const& layout, IntRect const& largest)
        : layout(layout), largest(largest) {}

    // use(image), image of the layout over rect, its rows side by side.
    template <class Use>
    void With(IntRect const& rect, Use const& use) {
        if (static_cast<long long>(rect.Width()) * rect.Height() >
            static_cast<long long>(largest.Width()) * largest.Height()) {
            throw std::logic_error("A kept buffer was asked for more than it holds.");
        }
        buffers.With([&] { return std::make_unique<Image<float>>(layout, largest); },
                     [&](Image<float>& buffer) {
                         Image<float> image(
                             layout, ZkImageBuffer(buffer.Data(),
                                                   rect.Width() * layout.totalChannels *
                                                       static_cast<int>(sizeof(float)),
                                                   rect, sizeof(float), layout.totalChannels));
                         use(image);
                     });
    }

private:
    PixelOrganization const layout;
    IntRect const largest;
    PassKept<Image<float>> buffers;
};
