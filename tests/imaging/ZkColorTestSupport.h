#pragma once

#include "imaging/ZkColor.h"

namespace velmo::test {

// A colour with all four components given, also those its space does not use.
inline ZkColor MakeColor(ColorSpace space, short c0, short c1, short c2, short c3) {
    ZkColor color;
    color.colorSpace = space;
    color.components[0] = c0;
    color.components[1] = c1;
    color.components[2] = c2;
    color.components[3] = c3;
    return color;
}

}  // namespace velmo::test
