#pragma once

#include "framework/RenderParameters.h"
#include "pipelines/FilmLook.h"
#include "pipelines/SharedParameters.h"

// The looks of the film filters, each made once per render from the render's
// record, which holds nothing of a block: the only pipeline code that reads
// the render's parameters.

// Every Color Film effect in the Color Film order, with the render's lists.
template <class T>
FilmLook<T> ColorFilmLook(RenderRecord<T> const& record, SharedParameters<T>& lists);

// The Color Film effects switched in three groups by the Film, Lens and
// Frame gates (CBfi, CBln, CBfr), grain before the picture is resized and
// framed.
template <class T>
FilmLook<T> VelmoLook(RenderRecord<T> const& record, SharedParameters<T>& lists);

// Whether the Velmo look draws the picture-layer list under the key (MEly,
// LLly, TFly): the double exposure always, the light leaks under the Lens
// gate, the textures and frames under the Frame gate. Color Film draws all
// three whatever its gates say.
bool VelmoDrawsLayerList(FilterParameters const& parameters, int listKey);

// The gray of each pixel through the Black and White effects, toned with two
// inks into the block.
template <class T>
FilmLook<T> BlackAndWhiteLook(RenderRecord<T> const& record);

// The share of the rendered result in the block: 1 when the result goes to
// a new layer, else the Intn percentage.
template <class T>
float OutputIntensity(RenderRecord<T> const& record);
