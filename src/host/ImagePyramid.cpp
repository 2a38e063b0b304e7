/*
 * Allocates a photo's halved levels up front, then fills them one at a time, scaling each from the
 * next larger one. initialize enters advancePyramid, which starts a level and returns; the
 * watcher's finished signal calls it again to take the result and go on until the last level is
 * done. The member level is the shared state: lookups use only levels below it, so they can be
 * served during a build. A level that fails empties the whole pyramid.
 */
#include "host/ImagePyramid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "framework/RenderThreads.h"
#include "imaging/HostMemory.h"
#include "imaging/ZkImageBuffer.h"

namespace {

// Below this shorter side a level is not halved again.
constexpr int kSmallestHalvedSide = 64;

template <class T>
void Clear(Image<T>& image) {
    ZkImageBuffer const& b = image.buffer;
    // The cast makes the product a std::size_t, so a large image's byte count is not computed in
    // int.
    if (b.data) std::memset(b.data, 0, static_cast<std::size_t>(b.rowBytes) * b.bounds.Height());
}

int ShorterSide(IntRect const& r) {
    return std::min(r.Width(), r.Height());
}

float Log2(float x) {
    return logf(x) / logf(2.0f);
}

}  // namespace

ImagePyramid::ImagePyramid() {
    connect(&watcher, &QFutureWatcher<ZkResult>::finished, this, &ImagePyramid::advancePyramid);
    clear();
}

// The tiles keep what they read and write, so a build still running cannot
// outlive its pixels; it is only told to stop early.
ImagePyramid::~ImagePyramid() {
    if (build) build->Cancel();
}

int ImagePyramid::LevelCount(int shorterSide) {
    // Counted in integers: floor(log2) of an exact power of two must not
    // round down a level.
    if (shorterSide < kSmallestHalvedSide) return 1;
    int const log2 = std::bit_width(static_cast<unsigned>(shorterSide)) - 1;
    // A side of 1000 has log2 9, so 9 - 6 + 2 = 5 levels, with sides of about 1000, 500, 250, 125
    // and 62. A side of 64 gives 2, and 63 has already returned 1.
    return log2 - (std::bit_width(static_cast<unsigned>(kSmallestHalvedSide)) - 1) + 2;
}

std::size_t ImagePyramid::LevelsBytes(IntRect bounds, int channels) {
    std::size_t bytes = 0;
    // Must halve exactly as initialize does, or the estimate drifts from what is allocated.
    for (int k = 1; k < LevelCount(ShorterSide(bounds)); ++k) {
        bounds.ZoomOut(2);
        bytes += ZkImageBuffer::MappedBytes(bounds, 1, channels);
    }
    return bytes;
}

int ImagePyramid::initialize(std::shared_ptr<Image<unsigned char>>& image,
                             std::shared_ptr<SingleChannelImage<unsigned char>>& mask) {
    try {
        hasMask = static_cast<bool>(mask);
        IntRect bounds = image->Bounds();
        int const count = LevelCount(ShorterSide(bounds));
        images.assign(static_cast<std::size_t>(count), nullptr);
        images[0] = image;
        if (hasMask) {
            masks.assign(static_cast<std::size_t>(count), nullptr);
            // Level 0 of the mask takes the photo's bounds, not the mask's own, so both pyramids
            // have matching levels. It is zeroed first because the mask may cover only part of the
            // photo.
            masks[0] = std::make_shared<SingleChannelImage<unsigned char>>(bounds);
            Clear(*masks[0]);
            masks[0]->buffer.CopyFrom(mask->Bounds(), mask->buffer);
        }
        // Every level is allocated before any is built, so running out of memory here is reported
        // by the return value.
        for (std::size_t k = 1; k < images.size(); ++k) {
            bounds.ZoomOut(2);
            images[k] = std::make_shared<Image<unsigned char>>(image->organization, bounds);
            if (hasMask) masks[k] = std::make_shared<SingleChannelImage<unsigned char>>(bounds);
        }
        level = 0;
        advancePyramid();
        return kZkSuccess;
    } catch (std::bad_alloc const&) {
        clear();
        return kZkOutOfMemory;
    } catch (...) {
        clear();
        return kZkFailed;
    }
}

bool ImagePyramid::Building() const {
    return build && !build->Finished();
}

void ImagePyramid::advancePyramid() {
    // A late notification: of a build that was cleared, or of an earlier one.
    if (images.empty() || level >= static_cast<int>(images.size())) return;
    if (Building()) return;
    try {
        for (;;) {
            // Empty on the first call from initialize, when there is no result to take yet.
            if (build) {
                ZkResult const result = build->Result();
                build.reset();
                tiles.clear();
                maskTiles.clear();
                if (result != kZkSuccess) {
                    clear();
                    return;
                }
            }
            ++level;
            if (level >= static_cast<int>(images.size())) {
                emit PyramidCompleted();
                return;
            }
            StartLevel();
            // A level that has already finished is taken by the next turn of the loop; only one
            // still running needs the watcher to call back.
            if (!build->Finished()) {
                watcher.setFuture(build->Future());
                return;
            }
        }
    } catch (...) {
        clear();
    }
}

bool ImagePyramid::StartLevel() {
    std::size_t const L = static_cast<std::size_t>(level);
    // Half of a single thread would be 0, hence the lower bound of 1.
    int const n = std::max(1, RenderThreads(true) / 2);
    tiles = ImageResize::GetTileDataForScaling<unsigned char>(
        images[L], images[L - 1], images[L - 1]->Bounds(), images[L]->Bounds(),
        ZkImageUtils::kInterpolateLinear, n);
    if (hasMask) {
        maskTiles = ImageResize::GetTileDataForScaling<unsigned char>(
            masks[L], masks[L - 1], masks[L - 1]->Bounds(), masks[L]->Bounds(),
            ZkImageUtils::kInterpolateLinear, n);
        // Photo and mask tiles run as one build, so a level counts as ready only when both are
        // done.
        tiles.insert(tiles.end(), maskTiles.begin(), maskTiles.end());
    }
    build = ImageResize::StartTiles<unsigned char>(tiles);
    return build->Finished();
}

int ImagePyramid::ChooseLevel(IntRect const& rect) const {
    IntRect const& whole = images[0]->Bounds();
    if (!rect.EnclosedBy(whole)) return 0;
    // Whole halvings that fit between photo and rect: sides of 4000 and 900 differ by about 2.15
    // in log2, giving level 2, whose side of 1000 still covers 900.
    double const d = std::floor(double(Log2(float(ShorterSide(whole)))) -
                                double(Log2(float(ShorterSide(rect)))));
    // The level at index level is still being written, so the last usable one is just below it.
    int const ready = std::min(level, static_cast<int>(images.size())) - 1;
    if (!(d > 0.0) || ready <= 0) return 0;
    // Compared as doubles before the cast, so a huge or infinite d ends at the smallest ready
    // level.
    return d >= ready ? ready : static_cast<int>(d);
}

std::shared_ptr<Image<unsigned char>> ImagePyramid::getImage(IntRect const& rect) const {
    if (images.empty()) return nullptr;
    return images[static_cast<std::size_t>(ChooseLevel(rect))];
}

std::shared_ptr<SingleChannelImage<unsigned char>> ImagePyramid::getMask(
    IntRect const& rect) const {
    if (masks.empty() || images.empty()) return nullptr;
    return masks[static_cast<std::size_t>(ChooseLevel(rect))];
}

// Waits for the running tiles without processing events, so nothing re-enters
// the pyramid meanwhile; cancelled, only the tiles already running finish.
void ImagePyramid::clear() {
    // Taken out of the member first, then waited for before the images and tiles are released.
    // With images empty, a finished signal that arrives later is ignored by advancePyramid.
    std::optional<Executor::Handle> running = std::exchange(build, std::nullopt);
    if (running) {
        running->Cancel();
        running->Wait();
    }
    level = 0;
    images.clear();
    masks.clear();
    tiles.clear();
    maskTiles.clear();
    hasMask = false;
}
