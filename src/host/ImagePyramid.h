#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "host/ImageResize.h"
#include "imaging/Executor.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"

// The current photo at successively halved resolutions, so that a preview at
// any zoom reads a small image instead of the whole photo. Levels are built in
// the background on the executor's pool, one after another, each from the
// one before, with at most half the processors so previews keep the rest;
// requests are served from levels that are ready. GUI thread only.
class ImagePyramid : public QObject {
    Q_OBJECT

public:
    ImagePyramid();
    ~ImagePyramid() override;

    // Sets up every level and starts building level 1. 0, -108 when memory
    // ran out or -1 on any other failure (the pyramid is then empty). The
    // mask may be empty.
    int initialize(std::shared_ptr<Image<unsigned char>>& image,
                   std::shared_ptr<SingleChannelImage<unsigned char>>& mask);
    // The ready level whose shorter side is the smallest at least about the
    // shorter side of rect; level 0 for a rect not inside the photo. Only on
    // a pyramid that is not empty.
    std::shared_ptr<Image<unsigned char>> getImage(IntRect const& rect) const;
    std::shared_ptr<SingleChannelImage<unsigned char>> getMask(IntRect const& rect) const;
    // Stops a running build (returns once no tile runs) and empties the pyramid.
    void clear();

    // The level being built; the ones below are ready. 0 when empty; the
    // number of levels once complete.
    int level = 0;
    // Whether a level build is running.
    bool Building() const;
    // The number of levels of a photo whose shorter side is shorterSide:
    // halving stops once that side is below 64 pixels.
    static int LevelCount(int shorterSide);
    // The bytes the levels of a photo of `bounds` take beside the photo's
    // own (level 0), at `channels` 8-bit channels.
    static std::size_t LevelsBytes(IntRect bounds, int channels);

public slots:
    // Takes the result of the level just built and starts the next one.
    void advancePyramid();

signals:
    void PyramidCompleted();

private:
    int ChooseLevel(IntRect const& rect) const;
    // Starts building level `level`; false when it ended at once.
    bool StartLevel();

    std::vector<std::shared_ptr<Image<unsigned char>>> images;
    std::vector<std::shared_ptr<SingleChannelImage<unsigned char>>> masks;
    std::vector<std::shared_ptr<ImageResize::ScaleTileData<unsigned char>>> tiles;
    std::vector<std::shared_ptr<ImageResize::ScaleTileData<unsigned char>>> maskTiles;
    std::optional<Executor::Handle> build;
    QFutureWatcher<ZkResult> watcher;
    bool hasMask = false;
};
