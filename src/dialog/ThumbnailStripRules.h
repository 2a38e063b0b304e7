#pragma once

#include <QEasingCurve>
#include <QSize>
#include <memory>
#include <vector>

#include "imaging/IntRect.h"
#include "imaging/Vector2.h"

// The arithmetic of the thumbnail strip, apart from its widget so that each
// rule can be checked with exact numbers.
namespace ThumbnailStrip {

// One mouse sample of a drag: the coordinate along the strip (view pixels)
// and the flick clock's time (milliseconds).
struct FlickTimeStamp {
    int position = 0;
    int time = 0;
};

// The flick clock: milliseconds since the last restart. Tests put a hand
// clock in place of the wall clock.
class FlickClock {
public:
    virtual ~FlickClock() = default;
    virtual void Restart() = 0;
    virtual int Elapsed() const = 0;
};

// A clock on QElapsedTimer.
std::unique_ptr<FlickClock> MakeWallClock();

// Position in markedRows (rows of the items to render again, in the order in
// which they were marked) of the one to render first: the nearest to the
// current row, the earliest marked among equals; -1 when there is none.
int NearestDirtyEntry(int currentRow, std::vector<int> const& markedRows);

// Speed of the release in pixels per millisecond along the strip, from the
// samples of one press (oldest first) and the release time.
double FlickVelocity(std::vector<FlickTimeStamp> const& samples, int releaseTime);

// How far a flick carries the content, in pixels.
int FlickDistance(int animationDuration, double velocity);

// A scroll value past the true range moves at a third of the pointer's speed.
int DampOutsideRange(int value, int rangeMinimum, int rangeMaximum);

// The row a snapping flick lands on.
int SnapRow(int target, int rangeMinimum, int gridExtent, int count);

// The animation that ends a flick outside the snapping mode.
struct ScrollPlan {
    int start = 0;
    int end = 0;
    int duration = 0;
    QEasingCurve::Type easing = QEasingCurve::OutCubic;
};
ScrollPlan FlickAnimation(int value, int target, int rangeMinimum, int rangeMaximum,
                          int animationDuration);

// -1 without an aspect; else the height a layout gives for the width.
int HeightForWidth(int width, float aspect, Qt::Orientation orientation);

// Icon and grid cell for a widget of the given size; captionHeight is the
// room of a caption under the icon (used only with captions).
struct CellSizes {
    QSize icon;
    QSize grid;
};
CellSizes IconAndGrid(QSize widgetSize, Qt::Orientation orientation, bool captions,
                      int captionHeight, float spacing);

// The maximum item size after the icons grew to iconWidth: unchanged unless
// they outgrew it, then 1.2 times the icon width.
int GrownMaximumItemSize(int maximumItemSize, int iconWidth);

// An item this close to an edge of the view (or past it) is centred when it
// becomes current; one further inside stays where it is.
bool CentreOnCurrent(int distanceToEdge, bool selectionUpdates);

// The rectangle and scale of a photo over rect fitted into a thumbnail of the
// given size, filling at most the fractions fx and fy of it.
void BestFittingThumbnailArea(IntRect const& rect, double fx, double fy, Vector2<int> const& size,
                              IntRect& out, double& scale);

}  // namespace ThumbnailStrip
