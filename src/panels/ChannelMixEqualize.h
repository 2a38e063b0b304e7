#pragma once

#include <QString>

#include "effects/ChannelMixerData.h"

// The Black and White grey mix as the channel mixer edits it: three channel
// contributions in percent. Sliders show -100..100, what a render takes.
inline constexpr double kMixLimit = ChannelMixerData::kWeightLimit;

// The two channels the user did not move, after Equalize Channels has
// shared 100 - changed between them.
struct OtherChannels {
    double first;
    double second;
};

// Rescales first and second so that the three contributions add up to 100,
// keeping changed as it is; both results lie in -100..100. A mix that
// already adds up to exactly 100 comes back unchanged.
OtherChannels EqualizeOthers(double changed, double first, double second);

// The channel-mixer text: "red green blue flag", each number in the shortest
// form with at most six significant digits, the flag 1 or 0.
QString ChannelMixerText(double red, double green, double blue, bool equalize);
