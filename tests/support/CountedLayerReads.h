#pragma once

#include <atomic>
#include <memory>

#include "effects/LayerPictureReader.h"

namespace velmo::test {

// Counts the layer pictures decoded while it lives; the reader installed
// before decodes them, and is installed again at its end. One at a time.
class CountedLayerReads {
public:
    CountedLayerReads() : previous_(InstalledLayerPictureReader()) {
        forward_ = previous_;
        calls_ = 0;
        SetLayerPictureReader(&Read);
    }
    ~CountedLayerReads() { SetLayerPictureReader(previous_); }
    CountedLayerReads(CountedLayerReads const&) = delete;
    CountedLayerReads& operator=(CountedLayerReads const&) = delete;

    int Calls() const { return calls_; }

private:
    static int Read(std::shared_ptr<Image<unsigned char>>& picture, QString const& path) {
        ++calls_;
        return forward_(picture, path);
    }

    static inline std::atomic<int> calls_{0};
    static inline std::atomic<LayerPictureReader> forward_{nullptr};
    LayerPictureReader const previous_;
};

}  // namespace velmo::test
