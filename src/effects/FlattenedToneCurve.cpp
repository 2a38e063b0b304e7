#include "effects/FlattenedToneCurve.h"

#include <QStringList>
#include <algorithm>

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
    counts[channel] = std::min(ReadInt(items[1]), kMaxPoints);
    midtones[channel] = ReadFloat(items[2]);
    contrast[channel] = ReadFloat(items[3]);
    shadows[channel] = ReadFloat(items[4]);
    highlights[channel] = ReadFloat(items[5]);
    for (int i = 0; i < counts[channel]; ++i) {
        if (items.size() < 2 * i + 8) break;
        points[channel][i] = {ReadFloat(items[6 + 2 * i]), ReadFloat(items[7 + 2 * i])};
    }
    return true;
}
