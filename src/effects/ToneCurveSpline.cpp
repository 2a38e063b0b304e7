#include <vector>

#include "effects/LinearSystem.h"
#include "effects/ToneCurve.h"
#include "imaging/NumericHelpers.h"

namespace {

// One row of the system: the coefficients of one segment's value, first or
// second derivative at x, placed in that segment's four columns.
void PutValue(float* row, float x) {
    row[0] = 1.0f;
    row[1] = x;
    row[2] = x * x;
    row[3] = x * x * x;
}
void PutSlope(float* row, float x, float sign) {
    row[1] = sign;
    row[2] = sign * 2.0f * x;
    row[3] = sign * 3.0f * x * x;
}
void PutBend(float* row, float x, float sign) {
    row[2] = sign * 2.0f;
    row[3] = sign * 6.0f * x;
}

// Straight segments between the points: the curve of a system too degenerate
// to solve (inputs that almost coincide).
std::vector<ToneCurve::Cubic> StraightSegments(std::vector<float> const& x,
                                               std::vector<float> const& y) {
    std::vector<ToneCurve::Cubic> segments;
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        float const slope = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
        segments.push_back({x[i], x[i + 1], y[i] - slope * x[i], slope, 0.0f, 0.0f});
    }
    return segments;
}

}  // namespace

// The natural cubic spline through the points, as one linear system over the
// four coefficients of every segment.
std::vector<ToneCurve::Cubic> ToneCurve::CurveFromControlPoints(ControlPoints const& points) {
    TestEquationSystem();
    if (points.size() < 2) return {};
    std::vector<float> x, y;
    for (auto const& [input, point] : points) {
        x.push_back(input);
        y.push_back(point.y);
    }
    int const segmentCount = static_cast<int>(x.size()) - 1;
    int const n = 4 * segmentCount;
    std::vector<float> a(static_cast<std::size_t>(n) * n, 0.0f);
    std::vector<float> b(n, 0.0f);
    int row = 0;
    auto rowAt = [&](int segment) { return &a[static_cast<std::size_t>(row) * n + 4 * segment]; };
    for (int i = 0; i < segmentCount; ++i) {
        PutValue(rowAt(i), x[i]);
        b[row++] = y[i];
        PutValue(rowAt(i), x[i + 1]);
        b[row++] = y[i + 1];
        if (i == 0) {
            PutBend(rowAt(0), x[0], 1.0f);
            ++row;
        } else {
            PutSlope(rowAt(i), x[i], 1.0f);
            PutSlope(rowAt(i - 1), x[i], -1.0f);
            ++row;
            PutBend(rowAt(i), x[i], 1.0f);
            PutBend(rowAt(i - 1), x[i], -1.0f);
            ++row;
        }
    }
    PutBend(rowAt(segmentCount - 1), x[segmentCount], 1.0f);

    if (!SolveLinearSystem(a, b, n)) return StraightSegments(x, y);
    std::vector<Cubic> segments(segmentCount);
    for (int i = 0; i < segmentCount; ++i) {
        segments[i] = {x[i], x[i + 1], b[4 * i], b[4 * i + 1], b[4 * i + 2], b[4 * i + 3]};
    }
    return segments;
}
