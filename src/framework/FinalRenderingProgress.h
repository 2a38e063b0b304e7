#pragma once

#include <vector>

#include "imaging/IntRect.h"
#include "imaging/Progress.h"

// The progress of a whole-image render in thousandths. Each block counts by
// its share of the area; the value never decreases, also when a new stage's
// tasks start again from 0. Used by the rendering thread alone.
class FinalRenderingProgress : public ProgressUpdateSink {
public:
    int value = 0;
    int currentBlock = 0;
    int blockCount = 0;
    int steps = 1000;
    std::vector<double> blockWeights;
    double doneWeight = 0.0;

    explicit FinalRenderingProgress(std::vector<IntRect> const& blocks);

    // fraction is how far the current block has come.
    void Update(double fraction) override;
    // The current block has been written.
    void CompleteBlock();
};
