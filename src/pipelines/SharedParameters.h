#pragma once

#include "effects/MultipleLayers.h"

// The picture-layer lists of a Color Film or Velmo pipeline, filled from the
// parameters TFly, MEly and LLly for every block and read by its tasks.
template <class T>
struct SharedParameters {
    MultipleLayers textureAndFrameLayers;
    MultipleLayers multipleExposureLayers;
    MultipleLayers lightLeakLayers;
};

extern template struct SharedParameters<unsigned char>;
extern template struct SharedParameters<unsigned short>;
extern template struct SharedParameters<float>;
