#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "effects/DustAndScratches.h"
#include "effects/FilmOperation.h"
#include "effects/layers/LayerPictureStore.h"
#include "effects/layers/MultipleLayers.h"
#include "pipelines/FilmWorking.h"

// Where a part of a look's work reports within its task's progress, 0 to 1.
struct ProgressSpan {
    double from = 0.0;
    double to = 0.0;
};

// One operation of a film look in its place in the look's list.
struct FilmStep {
    std::shared_ptr<FilmOperation const> operation;
};

// Where each part of a look's work reports within its task's progress: the
// parts that making the working image, the steps in their order, writing it
// back and dust and scratches declare, laid one after the other from 0 to 1,
// each as wide as its weight. A step that reads neighbours reports as it
// works; the rest are worked in bands of rows, which move the progress over
// their spans as each band is done.
struct LookSpans {
    std::vector<ProgressSpan> filled;
    std::vector<std::vector<ProgressSpan>> steps;
    std::vector<ProgressSpan> blended;
    std::vector<ProgressSpan> dusted;

    // Where the progress stands once the working image is made and the
    // first `count` steps are done.
    double Through(std::size_t count) const;
};

// The operations of a film look for one render, made once by its look
// builder from the render's parameters and read by the task of every block:
// the working image made from the block's source, the steps on it in their
// order, the working image written back into the block, then dust and
// scratches on the block. What a render reads around a block and whether it
// may write a block over its source follow from them.
template <class T>
struct FilmLook {
    std::shared_ptr<FilmWorking<T> const> working;
    std::vector<FilmStep> steps;
    std::optional<DustAndScratchesOperation> dust;
    // What a working image holds beyond what its steps read.
    int margin = 0;
    // The render's layer at render resolution.
    IntRect layer;
    // The render's picture-layer lists that its steps draw, which they read
    // as they stand, and the texts the setup stage fills them from for every
    // block.
    std::vector<std::pair<MultipleLayers*, QString>> layerLists;
    // The render's store, where the pictures of those lists that memory does
    // not hold go (see SettleBlockRoom).
    std::shared_ptr<LayerPictureStore> layerStore;

    // How far around any region of the layer a working image reaches: the
    // steps' reaches together, no farther than the layer's longer side, and
    // the margin.
    int Reach() const;
    // The source pixels the working image for the pixels of `region` covers:
    // what the steps read for it, from the last step back to the first (or
    // to step `from`: what those from it on read), grown by the margin,
    // within Reach of the region.
    IntRect Reads(IntRect const& region, std::size_t from = 0) const;
    // Whether any step reads pixels around the ones it writes: the render's
    // blocks may then not be written over their source.
    bool ReadsNeighbours() const;
    // Where its parts report, from what its working image, steps and dust
    // declare.
    LookSpans Spans() const;
};

extern template struct FilmLook<unsigned char>;
extern template struct FilmLook<unsigned short>;
extern template struct FilmLook<float>;
