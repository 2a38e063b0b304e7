#pragma once

#include <QString>

// The Black and White channel mix: how much of red, green and blue, in
// percent, goes into the gray, and whether the control keeps their sum at 100.
// A fresh record holds the mix of the registered default text, so a text it
// cannot take leaves that mix.
struct ChannelMixerData {
    double red = 33.33;
    double green = 33.33;
    double blue = 33.33;
    bool equalize = true;

    // Takes "red green blue flag" (single spaces; a flag of "0" is off,
    // anything else on) when it has exactly four fields, and otherwise
    // leaves the record as it was. A field that is not a finite number reads
    // as 0.
    void SetValueWithText(QString const& text);
};
