#pragma once

#include <QVector>

#include "imaging/ZkColor.h"

// The six most recently picked colours, newest first, shared by every colour
// control and kept in the settings store from run to run: read when made,
// written when destroyed.
class ColorHistory {
public:
    static constexpr int kSize = 6;

    ColorHistory();
    ~ColorHistory();
    ColorHistory(ColorHistory const&) = delete;
    ColorHistory& operator=(ColorHistory const&) = delete;

    // Pushes the colour in front, dropping the oldest; a colour already held
    // is not looked for.
    void AddColorToHistory(ZkColor const& c);
    // Entry i, 0 to 5.
    ZkColor GetRecentColor(int i) const;

private:
    QVector<ZkColor> colors;
};
