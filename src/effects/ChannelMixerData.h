#pragma once

#include <QString>

// The Black and White channel mix: how much of red, green and blue, in
// percent, goes into the gray, and whether the control keeps their sum at 100.
// A fresh record holds the mix of the registered default text, so a text it
// cannot take leaves that mix.
struct ChannelMixerData {
    // What the channel mixer's sliders offer, and each weight of the
    // registered default.
    static constexpr double kWeightLimit = 100.0;
    static constexpr double kResetWeight = 33.33;

    double red = kResetWeight;
    double green = kResetWeight;
    double blue = kResetWeight;
    bool equalize = true;

    // Takes "red green blue flag" (single spaces; a flag of "0" is off,
    // anything else on) when it has exactly four fields, and otherwise
    // leaves the record as it was. Each weight is read with ReadWeight.
    void SetValueWithText(QString const& text);

    // A weight held to what the sliders offer, -100 to 100; what is no finite
    // number is the default weight.
    static double ReadWeight(QString const& field);
};
