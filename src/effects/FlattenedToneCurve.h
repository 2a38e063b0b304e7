#pragma once

#include <QString>
#include <cstdint>

struct FlattenedToneCurveControlPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The prefix that opens each channel's text: master, red, green, blue.
extern QString const curve_data_prefix[4];

// The fixed-size stored form of a ToneCurve, and the one-line text of each
// channel in which curves live in settings. A record to be filled from text
// starts zero-filled, as a new one is.
class FlattenedToneCurve {
public:
    using FlattenedToneCurveControlPoint = ::FlattenedToneCurveControlPoint;
    static constexpr int kChannels = 4;
    static constexpr int kMaxPoints = 25;

    FlattenedToneCurveControlPoint points[kChannels][kMaxPoints]{};
    std::int32_t counts[kChannels]{};
    float midtones[kChannels]{};
    float contrast[kChannels]{};
    float shadows[kChannels]{};
    float highlights[kChannels]{};

    void Sanitize();
    static void SanitizeCurve(FlattenedToneCurveControlPoint* points, int& count);

    QString GetCurveDataAsText(int channel) const;
    // Malformed text never fails: a wrong prefix, or too few items to hold the
    // count and the four adjustments, leaves the channel as it was. False
    // then, for readers that refuse such text. Otherwise the channel is held
    // to a curve the editor makes: adjustments to -1..1 (0 for what is no
    // number), points to 0..1; a point that is no number, or that the text
    // announces but does not hold, is left out, and a channel left with fewer
    // than two inputs (one point, or none) is the identity.
    bool SetCurveDataFromText(int channel, QString const& text);
};
