#pragma once

#include "pipelines/FilmLookState.h"
#include "pipelines/LookBuilders.h"

// What a Black and White render keeps in its context: its look, made the
// first time a stage or task asks.
template <class T>
struct BlackAndWhiteState : FilmLookState<T> {
protected:
    FilmLook<T> MakeLook(RenderRecord<T> const& record) override {
        return BlackAndWhiteLook(record);
    }
};
