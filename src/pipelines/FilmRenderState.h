#pragma once

#include "pipelines/FilmLookState.h"
#include "pipelines/SharedParameters.h"

// What a Color Film or Velmo render keeps in its context: its picture-layer
// lists and its look, made by the pipeline's look builder the first time a
// stage or task asks.
template <class T>
class FilmRenderState : public FilmLookState<T> {
public:
    // Makes the look of a render from its record and its lists.
    using Builder = FilmLook<T> (*)(RenderRecord<T> const& record, SharedParameters<T>& lists);

    // Copies of `lists` for the render to fill: pictures already read come
    // along; the look is the render's own.
    FilmRenderState(Builder build, SharedParameters<T> const& lists)
        : pictures(lists), build(build) {}

    SharedParameters<T> pictures;

protected:
    FilmLook<T> MakeLook(RenderRecord<T> const& record) override { return build(record, pictures); }

private:
    Builder const build;
};

extern template class FilmRenderState<unsigned char>;
extern template class FilmRenderState<unsigned short>;
extern template class FilmRenderState<float>;
