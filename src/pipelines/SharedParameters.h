#pragma once

#include "effects/MultipleLayers.h"
#include "framework/RenderContext.h"
#include "pipelines/ColorFilmLook.h"
#include "pipelines/PreparedOnce.h"

// The picture-layer lists of a Color Film or Velmo render, filled from the
// parameters TFly, MEly and LLly for every block and read by its tasks, and
// the look's operations, made by its first main task. Each render has lists
// and operations of its own in its context.
template <class T>
struct SharedParameters : RenderContext::State {
    MultipleLayers textureAndFrameLayers;
    MultipleLayers multipleExposureLayers;
    MultipleLayers lightLeakLayers;
    PreparedOnce<ColorFilmLook> look;

    SharedParameters() = default;
    // Lists of their own with the same layers: refilling them leaves the
    // other's as they are, and the pictures already read come along. The
    // operations are the render's own: none come along.
    SharedParameters(SharedParameters const& other)
        : textureAndFrameLayers(other.textureAndFrameLayers.Copy()),
          multipleExposureLayers(other.multipleExposureLayers.Copy()),
          lightLeakLayers(other.lightLeakLayers.Copy()) {}
    SharedParameters& operator=(SharedParameters const&) = delete;
};

extern template struct SharedParameters<unsigned char>;
extern template struct SharedParameters<unsigned short>;
extern template struct SharedParameters<float>;
