#pragma once

#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "imaging/Image.h"

// Buffers for the bands or strips a pass works at once, one for each worked
// at the same time, made as the first need them and kept for the later
// ones: a buffer made for every band would fault its pages in afresh each
// time. Each holds an image of one layout over any rectangle with no more
// pixels than `largest`. Safe to use from any thread.
class KeptBuffers {
public:
    KeptBuffers(PixelOrganization const& layout, IntRect const& largest)
        : layout(layout), largest(largest) {}

    // use(image), image of the layout over rect, its rows side by side.
    template <class Use>
    void With(IntRect const& rect, Use const& use) {
        if (static_cast<long long>(rect.Width()) * rect.Height() >
            static_cast<long long>(largest.Width()) * largest.Height()) {
            throw std::logic_error("A kept buffer was asked for more than it holds.");
        }
        std::unique_ptr<Image<float>> buffer;
        {
            std::lock_guard const lock(mutex);
            if (!free.empty()) {
                buffer = std::move(free.back());
                free.pop_back();
            }
        }
        if (!buffer) buffer = std::make_unique<Image<float>>(layout, largest);
        Image<float> image(layout, ZkImageBuffer(buffer->Data(),
                                                 rect.Width() * layout.totalChannels *
                                                     static_cast<int>(sizeof(float)),
                                                 rect, sizeof(float), layout.totalChannels));
        use(image);
        std::lock_guard const lock(mutex);
        free.push_back(std::move(buffer));
    }

private:
    PixelOrganization const layout;
    IntRect const largest;
    std::mutex mutex;
    std::vector<std::unique_ptr<Image<float>>> free;
};
