#pragma once

#include "effects/MultipleLayers.h"
#include "pipelines/FilmLookState.h"

// What a Color Film or Velmo render keeps in its context: its picture-layer
// lists, filled from the parameters TFly, MEly and LLly for every block by
// the setup stage and read by the main task, and its look, made by the
// pipeline's look builder the first time a stage or task asks.
template <class T>
struct SharedParameters : FilmLookState<T> {
    // Makes the look of a render from its record and its lists.
    using Builder = FilmLook<T> (*)(RenderParameters<T> const& record, SharedParameters& lists);

    MultipleLayers textureAndFrameLayers;
    MultipleLayers multipleExposureLayers;
    MultipleLayers lightLeakLayers;
    Builder const build;

    explicit SharedParameters(Builder build) : build(build) {}
    // Lists of their own with the same layers: refilling them leaves the
    // other's as they are, and the pictures already read come along. The
    // look is the render's own: none comes along.
    SharedParameters(SharedParameters const& other)
        : textureAndFrameLayers(other.textureAndFrameLayers.Copy()),
          multipleExposureLayers(other.multipleExposureLayers.Copy()),
          lightLeakLayers(other.lightLeakLayers.Copy()),
          build(other.build) {}
    SharedParameters& operator=(SharedParameters const&) = delete;

protected:
    FilmLook<T> MakeLook(RenderParameters<T> const& record) override {
        return build(record, *this);
    }
};

extern template struct SharedParameters<unsigned char>;
extern template struct SharedParameters<unsigned short>;
extern template struct SharedParameters<float>;
