#include "effects/FlattenedToneCurve.h"

#include <QStringList>
#include <algorithm>
#include <optional>

#include "effects/TextNumbers.h"

QString const curve_data_prefix[4] = {
    QStringLiteral("RGBCurve:"),
    QStringLiteral("RedCurve:"),
    QStringLiteral("GreenCurve:"),
    QStringLiteral("BlueCurve:"),
};

namespace {

bool IsChannel(int channel) {
    return channel >= 0 && channel < FlattenedToneCurve::kChannels;
}

// The count and the four adjustments follow the prefix.
constexpr int kHeaderItems = 6;

// An adjustment as the editor's sliders offer it, -1 to 1; what is no number
// is 0, an adjustment that is off.
float Adjustment(QString const& item) {
    return float(ReadHeldNumber(item, -1.0, 1.0, 0.0));
}

// A point's input or output as the editor places it, 0 to 1; none for what
// is no number.
std::optional<float> PointValue(QString const& item) {
    std::optional<double> const value = ReadFiniteNumber(item);
    if (!value) return std::nullopt;
    return float(std::clamp(*value, 0.0, 1.0));
}

// Whether the points lie at two inputs at least, as the editor keeps them.
bool HasTwoInputs(FlattenedToneCurveControlPoint const* points, int count) {
    return count > 1 && std::any_of(points + 1, points + count,
                                    [points](auto const& point) { return point.x != points[0].x; });
}

}  // namespace

void FlattenedToneCurve::Sanitize() {
    for (int c = 0; c < kChannels; ++c) SanitizeCurve(points[c], counts[c]);
}

void FlattenedToneCurve::SanitizeCurve(FlattenedToneCurveControlPoint* channelPoints, int& count) {
    count = std::min(count, kMaxPoints);
    for (int i = 0; i < count; ++i) {
        channelPoints[i].x = std::clamp(channelPoints[i].x, 0.0f, 1.0f);
        channelPoints[i].y = std::clamp(channelPoints[i].y, 0.0f, 1.0f);
    }
    if (count < 2) {
        count = 2;
        channelPoints[0] = {0.0f, 0.0f};
        channelPoints[1] = {1.0f, 1.0f};
    }
}

QString FlattenedToneCurve::GetCurveDataAsText(int channel) const {
    if (!IsChannel(channel)) return {};
    QString text = QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(curve_data_prefix[channel])
                       .arg(counts[channel])
                       .arg(double(midtones[channel]))
                       .arg(double(contrast[channel]))
                       .arg(double(shadows[channel]))
                       .arg(double(highlights[channel]));
    int const count = std::min<int>(counts[channel], kMaxPoints);
    for (int i = 0; i < count; ++i) {
        text += QStringLiteral(" %1 %2")
                    .arg(double(points[channel][i].x))
                    .arg(double(points[channel][i].y));
    }
    return text;
}

bool FlattenedToneCurve::SetCurveDataFromText(int channel, QString const& text) {
    if (!IsChannel(channel)) return false;
    QStringList const items = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (items.size() < kHeaderItems || items[0] != curve_data_prefix[channel]) return false;
    int const count = std::min(ReadInt(items[1]), kMaxPoints);
    midtones[channel] = Adjustment(items[2]);
    contrast[channel] = Adjustment(items[3]);
    shadows[channel] = Adjustment(items[4]);
    highlights[channel] = Adjustment(items[5]);
    // A point that is no number is left out, and the points after it move up.
    int read = 0, kept = 0;
    for (; read < count && items.size() >= 2 * read + 8; ++read) {
        std::optional<float> const x = PointValue(items[6 + 2 * read]);
        std::optional<float> const y = PointValue(items[7 + 2 * read]);
        if (x && y) points[channel][kept++] = {*x, *y};
    }
    // The channel holds the points the text gives, whatever count it
    // announces: a point the text lacks is no point of the curve.
    counts[channel] = kept;
    // Fewer than two inputs make a curve that maps every input to one output,
    // which the editor never makes: the channel is the identity, as its stored
    // form would be written.
    if (!HasTwoInputs(points[channel], kept)) {
        counts[channel] = 0;
        SanitizeCurve(points[channel], counts[channel]);
    }
    return true;
}
