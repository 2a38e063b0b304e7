#pragma once

#include <cstddef>

#include "framework/FilterParameters.h"
#include "imaging/Vector2.h"

// What the preview takes to show a photo it is yet to read, of `photo`
// pixels, fitted at `zoom` (at most 1), with the live look's filter and the
// parameters `look`: the images and pixmaps both tiles keep and the least
// the look takes to render the full-resolution tile beside them. The figure
// told for opening a photo counts it, so that the photo opened under it is
// shown with its look too (the pool's threads it renders on are in every
// figure's leeway). 0 without a live look.
std::size_t PreviewBytes(Vector2<int> const& photo, double zoom, FilterParameters const& look);
