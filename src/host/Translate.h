#pragma once

#include <memory>

#include "imaging/ZkImageBuffer.h"

// Turning pixels upright by the orientation a photo file records: 3 (180°),
// 6 (90° clockwise) and 8 (90° counter-clockwise). Mirrored and unknown
// orientations are left alone.

bool TurnsUpright(int orientation);

// Bounds at (0, 0) of the upright form of a buffer over bounds.
IntRect UprightBounds(IntRect const& bounds, int orientation);

// Fills target (over UprightBounds of source) with source turned upright;
// every channel of T is moved. Only for orientations that TurnsUpright.
template <class T>
void Translate(ZkImageBuffer const& source, ZkImageBuffer& target, int orientation);

// A new owning buffer holding source turned upright, by its sample size.
std::shared_ptr<ZkImageBuffer> TurnedUpright(ZkImageBuffer const& source, int orientation);
