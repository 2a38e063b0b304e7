#pragma once

#include "effects/layers/LayerPictureCache.h"

namespace velmo::test {

// Counts the layer pictures decoded while it lives, each starting from an
// empty cache of layer pictures, which it empties again at its end.
class CountedLayerReads {
public:
    CountedLayerReads() : before_(Cache().Decodes()) { Cache().Clear(); }
    ~CountedLayerReads() { Cache().Clear(); }
    CountedLayerReads(CountedLayerReads const&) = delete;
    CountedLayerReads& operator=(CountedLayerReads const&) = delete;

    int Calls() const { return Cache().Decodes() - before_; }

private:
    static LayerPictureCache& Cache() { return LayerPictureCache::Shared(); }
    int const before_;
};

}  // namespace velmo::test
