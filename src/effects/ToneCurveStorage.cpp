/*
 * Converts between the editable curve and a flat form with a limited number of points per channel.
 * Flatten copies all four channels and then sanitizes the result; Unflatten loads one channel or
 * all. Splines are not stored but rebuilt at the next sample, and the bias curves come back
 * through the setters.
 */
#include <algorithm>

#include "effects/FlattenedToneCurve.h"
#include "effects/ToneCurve.h"

FlattenedToneCurve ToneCurve::Flatten() const {
    FlattenedToneCurve flat;
    for (int c = 0; c < kChannels; ++c) {
        auto const channel = static_cast<enChannel>(c);
        FlattenChannel(channel, flat.points[c], flat.counts[c]);
        flat.midtones[c] = midtones_[c];
        flat.contrast[c] = contrast_[c];
        flat.shadows[c] = shadows_[c];
        flat.highlights[c] = highlights_[c];
    }
    flat.Sanitize();
    return flat;
}

void ToneCurve::FlattenChannel(enChannel channel, FlattenedToneCurveControlPoint* points,
                               int& count) const {
    count = 0;
    // The map runs by rising input, so points beyond the limit are lost from the upper end.
    for (auto const& [x, point] : points_[channel]) {
        if (count == FlattenedToneCurve::kMaxPoints) break;
        points[count++] = {x, point.y};
    }
}

void ToneCurve::Unflatten(FlattenedToneCurve const& curve, enChannel channel) {
    ForChannels(channel, [this, &curve](enChannel c) {
        UnflattenChannel(c, curve.points[c], curve.counts[c]);
        SetMidtones(c, curve.midtones[c]);
        SetContrast(c, curve.contrast[c]);
        SetShadows(c, curve.shadows[c]);
        SetHighlights(c, curve.highlights[c]);
    });
}

void ToneCurve::UnflattenChannel(enChannel channel, FlattenedToneCurveControlPoint const* points,
                                 int count) {
    points_[channel].clear();
    segments_[channel].clear();
    splinesCurrent_ = false;
    // AddControlPoint refuses non-finite inputs and merges equal ones, so the channel can end up
    // with fewer points than count.
    for (int i = 0; i < std::min(count, FlattenedToneCurve::kMaxPoints); ++i) {
        AddControlPoint(channel, points[i].x, {points[i].y});
    }
}
