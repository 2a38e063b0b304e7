#include "imaging/ScaleKernelTables.h"

#include <algorithm>
#include <cmath>

namespace ZkImageUtils {

namespace {

// The kernels' own value of pi, kept so that the tables stay bit for bit the same.
constexpr double kTablePi = 3.141592654;
constexpr int kLastIndex = kScaleTableSize - 1;

// Distance in source pixels that entry i stands for in a table spanning `span` pixels.
double EntryDistance(int i, double span) {
    return span * i / kLastIndex;
}

}  // namespace

float ScaleWideningFactor(IntRect const& srcRect, IntRect const& dstRect) {
    float const ratioX = static_cast<float>(std::max(srcRect.Width() - 1, 1)) /
                         static_cast<float>(std::max(dstRect.Width() - 1, 1));
    float const ratioY = static_cast<float>(std::max(srcRect.Height() - 1, 1)) /
                         static_cast<float>(std::max(dstRect.Height() - 1, 1));
    float const t = std::max(ratioX, ratioY) * 0.9f;
    return t < 1.0f ? 1.0f : std::min(t, 2.0f);
}

std::vector<float> TentScaleTable(float widening) {
    std::vector<float> table(kScaleTableSize);
    double const radius = widening;
    for (int i = 0; i < kScaleTableSize; ++i) {
        double const d = std::min(std::max(EntryDistance(i, 2.0), 0.0), radius);
        table[i] = static_cast<float>((1.0 - d / radius) / radius);
    }
    return table;
}

std::vector<float> CubicScaleTable() {
    std::vector<float> table(kScaleTableSize);
    for (int i = 0; i < kScaleTableSize; ++i) {
        double const d = EntryDistance(i, 2.0);
        double w = 0.0;
        if (d <= 1.0) {
            w = 1.5 * d * d * d - 2.5 * d * d + 1.0;
        } else if (d <= 2.0) {
            w = -0.5 * d * d * d + 2.5 * d * d - 4.0 * d + 2.0;
        }
        table[i] = static_cast<float>(w);
    }
    return table;
}

std::vector<float> WindowedSincScaleTable(float widening) {
    // A picture scaled a few rows at a time asks for the same table again and
    // again, and each costs twenty thousand sines.
    thread_local float lastWidening = 0.0f;
    thread_local std::vector<float> last;
    if (!last.empty() && widening == lastWidening) return last;
    std::vector<float> table(kScaleTableSize);
    double const radius = widening;
    float const scale = 1.0f / widening;
    for (int i = 0; i < kScaleTableSize; ++i) {
        // Clamped at the first zero: the kernel has no negative lobe.
        double const h = std::min(std::max(EntryDistance(i, 4.0), 0.0), radius) / radius;
        double w = 1.0;
        if (h != 0.0) {
            w = 2.0 * std::sin(kTablePi * h) * std::sin(kTablePi * h / 2.0) /
                (kTablePi * kTablePi * h * h);
        }
        table[i] = static_cast<float>(w) * scale;
    }
    lastWidening = widening;
    last = table;
    return table;
}

std::vector<float> PassThroughScaleTable() {
    std::vector<float> table(kScaleTableSize, 0.0f);
    table[0] = 1.0f;
    return table;
}

}  // namespace ZkImageUtils
