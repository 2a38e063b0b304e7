#include "effects/PreparedToneCurve.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>

namespace {

using tone_steps::Floats4;

// The i-th four of a row of values aligned to 16 bytes.
Floats4 Load(float const* values, int i) {
    return _mm_load_ps(values + 4 * i);
}
void Store(float* values, int i, Floats4 four) {
    _mm_store_ps(values + 4 * i, four);
}

}  // namespace

PreparedToneCurve::PreparedToneCurve(ToneCurve curve) {
    for (int c = 0; c < ToneCurve::kChannels; ++c) {
        channels_[c] = PrepareChannel(curve, static_cast<ToneCurve::enChannel>(c));
    }
}

PreparedToneCurve::Channel PreparedToneCurve::PrepareChannel(ToneCurve& curve,
                                                             ToneCurve::enChannel channel) {
    using tone_steps::Splat;
    Channel prepared;
    ToneCurve::ControlPoints const& points = curve.GetControlPoints(channel);
    if (!points.empty()) {
        prepared.spline = Spline::kSegments;
        prepared.firstX = points.begin()->first;
        prepared.firstY = points.begin()->second.y;
        prepared.lastX = points.rbegin()->first;
        prepared.lastY = points.rbegin()->second.y;
    }
    std::vector<ToneCurve::Cubic> const& segments = curve.GetSegments(channel);
    for (ToneCurve::Cubic const& s : segments) {
        prepared.segments.push_back({Splat<Floats4>(s.start), Splat<Floats4>(s.c0),
                                     Splat<Floats4>(s.c1), Splat<Floats4>(s.c2),
                                     Splat<Floats4>(s.c3)});
    }
    // A single point has no segment: only an input that is not a number gets
    // past its ends, and any cubic turns that into 0.
    if (prepared.segments.empty()) prepared.segments.push_back(Segment{});
    // Between 0 and 1 the cubic 0 + x (1 + x (0 + x 0)) is x itself, in any
    // signs of its zeros: the curve most channels have.
    if (segments.size() == 1 && prepared.firstX == 0.0f && prepared.lastX == 1.0f &&
        segments[0].c0 == 0.0f && segments[0].c1 == 1.0f && segments[0].c2 == 0.0f &&
        segments[0].c3 == 0.0f) {
        prepared.spline = Spline::kUnitInside;
    }

    float const contrast = curve.GetContrast(channel);
    prepared.contrastAmount = contrast;
    if (contrast > 0.0f) {
        prepared.contrast = Contrast::kRaise;
    } else if (contrast < 0.0f) {
        prepared.contrast = Contrast::kLower;
    } else if (contrast != 0.0f) {
        // Not a number: on, as Sample asks "not equal to 0", but neither way.
        prepared.contrast = Contrast::kClampOnly;
    }
    prepared.shadows = curve.GetShadows(channel) != 0.0f;
    prepared.midtones = curve.GetMidtones(channel) != 0.0f;
    prepared.highlights = curve.GetHighlights(channel) != 0.0f;
    prepared.shadowCurve = curve.GetShadowCurve(channel);
    prepared.midtoneCurve = curve.GetMidtoneCurve(channel);
    prepared.highlightCurve = curve.GetHighlightCurve(channel);
    return prepared;
}

void PreparedToneCurve::Apply(std::initializer_list<ToneCurve::enChannel> channels, float* first,
                              int step, int count) const {
    constexpr int kChunk = 256;
    alignas(16) float chunk[kChunk];
    for (int start = 0; start < count; start += kChunk) {
        int const n = std::min(kChunk, count - start);
        int const vectors = (n + 3) / 4;
        float* const p = first + static_cast<std::ptrdiff_t>(start) * step;
        // The lanes past the end get a number, though what comes of it is dropped.
        std::fill_n(chunk + 4 * (vectors - 1), 4, 0.0f);
        for (int i = 0; i < n; ++i) chunk[i] = p[static_cast<std::ptrdiff_t>(i) * step];
        for (ToneCurve::enChannel channel : channels) {
            ApplySpline(channels_[channel], chunk, vectors);
            ApplyAdjustments(channels_[channel], chunk, vectors);
        }
        for (int i = 0; i < n; ++i) p[static_cast<std::ptrdiff_t>(i) * step] = chunk[i];
    }
}

void PreparedToneCurve::ApplySpline(Channel const& channel, float* values, int fours) {
    using namespace tone_steps;
    if (channel.spline == Spline::kNoPoints) {
        // A channel without points (a stored form can give one) acts as the identity.
        for (int i = 0; i < fours; ++i) Store(values, i, ClampUnit(Load(values, i)));
        return;
    }
    Floats4 const firstX = Splat<Floats4>(channel.firstX), firstY = Splat<Floats4>(channel.firstY);
    Floats4 const lastX = Splat<Floats4>(channel.lastX), lastY = Splat<Floats4>(channel.lastY);
    auto const ends = [&](Floats4 x, Floats4 inside) {
        return Select(x <= firstX, firstY, Select(x >= lastX, lastY, inside));
    };
    if (channel.spline == Spline::kUnitInside) {
        for (int i = 0; i < fours; ++i) {
            Floats4 const x = Load(values, i);
            Store(values, i, ends(x, ClampUnit(x)));
        }
        return;
    }
    Segment const* const segments = channel.segments.data();
    std::size_t const segmentCount = channel.segments.size();
    for (int i = 0; i < fours; ++i) {
        Floats4 const x = Load(values, i);
        // x takes the last segment that starts below it, so x on a bound
        // takes the segment that ends there, as a search from the first does.
        Segment s = segments[0];
        for (std::size_t k = 1; k < segmentCount; ++k) {
            auto const beyond = segments[k].start < x;
            s.c0 = Select(beyond, segments[k].c0, s.c0);
            s.c1 = Select(beyond, segments[k].c1, s.c1);
            s.c2 = Select(beyond, segments[k].c2, s.c2);
            s.c3 = Select(beyond, segments[k].c3, s.c3);
        }
        Store(values, i, ends(x, SegmentValue(x, s.c0, s.c1, s.c2, s.c3)));
    }
}

void PreparedToneCurve::ApplyAdjustments(Channel const& channel, float* values, int fours) {
    using namespace tone_steps;
    float const contrast = channel.contrastAmount;
    switch (channel.contrast) {
        case Contrast::kOff:
            break;
        case Contrast::kRaise:
            for (int i = 0; i < fours; ++i) {
                Store(values, i, RaiseContrast(Load(values, i), contrast));
            }
            break;
        case Contrast::kLower:
            for (int i = 0; i < fours; ++i) {
                Store(values, i, LowerContrast(Load(values, i), contrast));
            }
            break;
        case Contrast::kClampOnly:
            for (int i = 0; i < fours; ++i) Store(values, i, ClampUnit(Load(values, i)));
            break;
    }
    if (channel.shadows) {
        BiasCurve const curve = channel.shadowCurve;
        for (int i = 0; i < fours; ++i) Store(values, i, ShadowStep(curve, Load(values, i)));
    }
    if (channel.midtones) {
        BiasCurve const curve = channel.midtoneCurve;
        for (int i = 0; i < fours; ++i) Store(values, i, MidtoneStep(curve, Load(values, i)));
    }
    if (channel.highlights) {
        BiasCurve const curve = channel.highlightCurve;
        for (int i = 0; i < fours; ++i) Store(values, i, HighlightStep(curve, Load(values, i)));
    }
}
