/*
 * Turns the progress of single blocks into one overall value: the constructor derives the area
 * weights, Update adds the current block's share to the finished ones, and CompleteBlock moves on.
 */
#include "framework/FinalRenderingProgress.h"

#include <algorithm>
#include <cmath>
#include <numeric>

FinalRenderingProgress::FinalRenderingProgress(std::vector<IntRect> const& blocks)
    : blockCount(static_cast<int>(blocks.size())) {
    double total = 0.0;
    for (IntRect const& block : blocks) {
        double const area = static_cast<double>(block.Width()) * block.Height();
        blockWeights.push_back(area);
        total += area;
    }
    if (total > 0.0) {
        for (double& weight : blockWeights) weight /= total;
    }
}

void FinalRenderingProgress::Update(double fraction) {
    if (currentBlock >= blockCount) return;
    double const weight = blockWeights[static_cast<std::size_t>(currentBlock)];
    // With two equal blocks, the second one half done gives floor(1000 * (0.5 * 0.5 + 0.5) + 0.5)
    // = 750.
    int const reached =
        static_cast<int>(std::floor(steps * (fraction * weight + doneWeight) + 0.5));
    value = std::max(value, reached);
}

void FinalRenderingProgress::CompleteBlock() {
    ++currentBlock;
    doneWeight = std::accumulate(blockWeights.begin(), blockWeights.begin() + currentBlock, 0.0);
}
