/*
 * Turns a picked colour into control points. Each eyedropper thins out a channel's points, adds a
 * new one at an input taken from the colour on a 0..1 scale, and clears the selection. The gray
 * point works on red, green and blue; the black and white points work on those three or, with
 * grayOnly, on the master curve alone.
 */
#include <algorithm>

#include "effects/ToneCurve.h"
#include "imaging/ZkColor.h"

// A channel needs two points for the gray point and one for the black and
// white points; a channel that lacks them (only a stored form can leave one)
// is left as it is.

void ToneCurve::SetGrayPoint(ZkColor const& color) {
    float const mean =
        (float(color.components[0]) + float(color.components[1]) + float(color.components[2])) /
        3.0f / 255.0f;
    for (enChannel channel : {kRed, kGreen, kBlue}) {
        ControlPoints& points = points_[channel];
        if (points.size() < 2) continue;
        // Only the two end points stay. Their inputs differ, being keys of one map, so the
        // division by x1 - x0 below is defined.
        points.erase(std::next(points.begin()), std::prev(points.end()));
        auto const [x0, first] = *points.begin();
        auto const [x1, last] = *points.rbegin();
        float const component = color.components[channel - kRed] / 255.0f;
        float const u = std::clamp((component - x0) / (x1 - x0), 0.0f, 1.0f);
        // The limits keep the new point strictly between the ends, so it replaces neither. On an
        // identity channel the colour (200, 150, 100) gives red the point (0.784, 0.588), which
        // pulls it to the mean.
        float const v = std::clamp(first.y + (last.y - first.y) * u, 0.05f, 0.95f);
        AddControlPoint(channel, x0 + (x1 - x0) * v, {first.y + (last.y - first.y) * mean});
        selection_[channel] = -1.0f;
    }
    splinesCurrent_ = false;
}

namespace {

// The channels a black or white point changes, each with its component.
template <class Body>
void ForPointTargets(ZkColor const& color, bool grayOnly, Body body) {
    unsigned char gray[4];
    color.Convert(kColorSpaceGray, gray);
    if (grayOnly) {
        body(ToneCurve::kMaster, gray[0] / 255.0f);
        return;
    }
    for (auto channel : {ToneCurve::kRed, ToneCurve::kGreen, ToneCurve::kBlue}) {
        body(channel, color.components[channel - ToneCurve::kRed] / 255.0f);
    }
}

}  // namespace

void ToneCurve::SetBlackPoint(ZkColor const& color, bool grayOnly) {
    ForPointTargets(color, grayOnly, [this](enChannel channel, float component) {
        ControlPoints& points = points_[channel];
        if (points.empty()) return;
        points.erase(points.begin(), std::prev(points.end()));
        float const v = std::min(component, 0.95f);
        auto const [top, point] = *points.begin();
        // The remaining point must lie above the new black point. With it at 0.5 and v = 0.6, it
        // moves to 0.65 and keeps its output.
        if (v >= top) {
            points.clear();
            AddControlPoint(channel, std::min(v + 0.05f, 1.0f), point);
        }
        AddControlPoint(channel, v, {0.0f});
        selection_[channel] = -1.0f;
    });
    splinesCurrent_ = false;
}

void ToneCurve::SetWhitePoint(ZkColor const& color, bool grayOnly) {
    ForPointTargets(color, grayOnly, [this](enChannel channel, float component) {
        ControlPoints& points = points_[channel];
        if (points.empty()) return;
        points.erase(std::next(points.begin()), points.end());
        float const v = std::max(component, 0.05f);
        auto const [bottom, point] = *points.begin();
        // Mirrors the black point: a remaining point at 0.7 with v = 0.6 moves down to 0.55.
        if (v <= bottom) {
            points.clear();
            AddControlPoint(channel, std::max(v - 0.05f, 0.0f), point);
        }
        AddControlPoint(channel, v, {1.0f});
        selection_[channel] = -1.0f;
    });
    splinesCurrent_ = false;
}
