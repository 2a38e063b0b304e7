#pragma once

#include "effects/layers/MultipleLayers.h"

// The three picture-layer lists of a Color Film or Velmo render, filled from
// the parameters TFly, MEly and LLly for every block by the setup stage and
// read by the steps that draw them.
template <class T>
struct SharedParameters {
    MultipleLayers textureAndFrameLayers;
    MultipleLayers multipleExposureLayers;
    MultipleLayers lightLeakLayers;

    SharedParameters() = default;
    // Lists of their own with the same layers: refilling them leaves the
    // other's as they are, and the pictures already read come along.
    SharedParameters(SharedParameters const& other)
        : textureAndFrameLayers(other.textureAndFrameLayers.Copy()),
          multipleExposureLayers(other.multipleExposureLayers.Copy()),
          lightLeakLayers(other.lightLeakLayers.Copy()) {}
    SharedParameters& operator=(SharedParameters const&) = delete;
};

extern template struct SharedParameters<unsigned char>;
extern template struct SharedParameters<unsigned short>;
extern template struct SharedParameters<float>;
