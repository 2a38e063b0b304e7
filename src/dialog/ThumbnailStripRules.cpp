/*
 * Holds the arithmetic of a thumbnail strip, apart from its widgets: flick speed and distance,
 * snapping, scroll animation and cell sizes. A flick's samples give a velocity, the velocity a
 * distance, and FlickAnimation turns a target into a plan that ends inside the range. Apart from
 * the clock, the functions keep no state, so results depend only on the arguments.
 */
#include "dialog/ThumbnailStripRules.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ThumbnailStrip {

namespace {

class WallClock : public FlickClock {
public:
    WallClock() { timer.start(); }
    void Restart() override { timer.restart(); }
    int Elapsed() const override { return static_cast<int>(timer.elapsed()); }

private:
    QElapsedTimer timer;
};

}  // namespace

std::unique_ptr<FlickClock> MakeWallClock() {
    return std::make_unique<WallClock>();
}

// Returns an index into markedRows, not a row, or -1 when nothing is marked. Ties keep the earlier
// entry: from row 5, marks 2, 7 and 3 lie 3, 2 and 2 away, giving index 1.
int NearestDirtyEntry(int currentRow, std::vector<int> const& markedRows) {
    int best = -1;
    int bestDistance = 0;
    for (int k = 0; k < static_cast<int>(markedRows.size()); ++k) {
        int const distance = std::abs(currentRow - markedRows[k]);
        if (best < 0 || distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

double FlickVelocity(std::vector<FlickTimeStamp> const& samples, int releaseTime) {
    if (samples.size() < 2) return 0.0;
    FlickTimeStamp const& last = samples.back();
    // A finger that rested for over 100 ms before release means no flick.
    if (releaseTime - last.time > 100) return 0.0;
    int const secondLast = static_cast<int>(samples.size()) - 2;
    int reference = 0;
    // Walks back to the first sample more than 49 ms older than the last and takes the one after
    // it, but never the last itself. With times 0, 40, 80 and 100, the sample at 40 stops the walk
    // and 80 is the reference. If none is that old, the first sample serves.
    for (int k = secondLast; k >= 0; --k) {
        if (last.time - samples[k].time > 49) {
            reference = std::min(k + 1, secondLast);
            break;
        }
    }
    int const elapsed = last.time - samples[reference].time;
    if (elapsed <= 0) return 0.0;
    return static_cast<double>(last.position - samples[reference].position) / elapsed;
}

int FlickDistance(int animationDuration, double velocity) {
    // A quarter of duration times velocity, rounded: 400 ms at 2 per ms gives 200.
    return static_cast<int>(std::floor(
        static_cast<float>(animationDuration) * static_cast<float>(velocity) * 0.25f + 0.5f));
}

int DampOutsideRange(int value, int rangeMinimum, int rangeMaximum) {
    // Only a third of the overshoot counts: in a range of 0 to 300, 360 becomes 320.
    if (value < rangeMinimum) return rangeMinimum + (value - rangeMinimum) / 3;
    if (value > rangeMaximum) return rangeMaximum + (value - rangeMaximum) / 3;
    return value;
}

int SnapRow(int target, int rangeMinimum, int gridExtent, int count) {
    if (gridExtent <= 0 || count <= 0) return 0;
    // Adding half a cell rounds to the nearest row: 130 with cells of 80 gives (130 + 40) / 80 =
    // 2.
    int const row = ((target - rangeMinimum) + gridExtent / 2) / gridExtent;
    return std::clamp(row, 0, count - 1);
}

ScrollPlan FlickAnimation(int value, int target, int rangeMinimum, int rangeMaximum,
                          int animationDuration) {
    bool const startsOutside = value < rangeMinimum || value > rangeMaximum;
    bool const endsOutside = target < rangeMinimum || target > rangeMaximum;
    ScrollPlan plan;
    plan.start = value;
    // std::clamp needs ordered limits, so a maximum below the minimum is raised to it.
    plan.end = std::clamp(target, rangeMinimum, std::max(rangeMinimum, rangeMaximum));
    plan.duration =
        startsOutside
            ? static_cast<int>(std::floor(static_cast<float>(animationDuration) * 0.5f + 0.5f))
            : animationDuration;
    // OutBack runs past the end and returns, so a flick beyond the range bounces at the edge.
    plan.easing = endsOutside ? QEasingCurve::OutBack : QEasingCurve::OutCubic;
    return plan;
}

int HeightForWidth(int width, float aspect, Qt::Orientation orientation) {
    if (std::fabs(aspect) <= 1e-7f) return -1;
    float const w = static_cast<float>(width);
    // The aspect is width over height in a horizontal strip, where 150 at 1.5 gives 100, but
    // multiplies in a vertical one.
    float const h = orientation == Qt::Horizontal ? w / aspect : aspect * w;
    return static_cast<int>(std::floor(h + 0.5f));
}

CellSizes IconAndGrid(QSize widgetSize, Qt::Orientation orientation, bool captions,
                      int captionHeight, float spacing) {
    bool const horizontal = orientation == Qt::Horizontal;
    int const b = horizontal ? widgetSize.height() : widgetSize.width();
    CellSizes cells{QSize(b, b), QSize(b, b)};
    if (captions) {
        int const t = captionHeight;
        if (horizontal) {
            // A horizontal strip has a fixed height, so captions shrink the icon: height 100 and
            // caption 20 leave 80. A vertical strip lengthens the cell instead.
            cells = {QSize(b - t, b - t), QSize(b - t, b)};
        } else {
            cells = {QSize(b, b), QSize(b, b + t)};
        }
    }
    if (horizontal) {
        float const w = static_cast<float>(cells.grid.width());
        cells.grid.setWidth(static_cast<int>(std::floor(w * spacing + w + 0.5f)));
    }
    return cells;
}

int GrownMaximumItemSize(int maximumItemSize, int iconWidth) {
    if (maximumItemSize >= iconWidth) return maximumItemSize;
    return static_cast<int>(std::floor(static_cast<float>(iconWidth) * 1.2f + 0.5f));
}

bool CentreOnCurrent(int distanceToEdge, bool selectionUpdates) {
    return distanceToEdge <= 50 && selectionUpdates;
}

void BestFittingThumbnailArea(IntRect const& rect, double fx, double fy, Vector2<int> const& size,
                              IntRect& out, double& scale) {
    // The smaller ratio makes both sides fit: 400 by 200 into 100 by 100, with both factors 1,
    // scales by 0.25 to 100 by 50. The rectangle must not be empty, as its sides are divisors.
    scale =
        std::min(size.x * fx / (rect.right - rect.left), size.y * fy / (rect.bottom - rect.top));
    auto const edge = [scale](int v) { return static_cast<int>(std::floor(v * scale + 0.5)); };
    out = IntRect(edge(rect.left), edge(rect.top), edge(rect.right), edge(rect.bottom));
}

}  // namespace ThumbnailStrip
